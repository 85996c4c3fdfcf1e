// Placing table lines: the table bits of each line, the first line of a cell below the row
// above, a cell's minimum height, and the row's height with the vertical alignment of its
// cells once its last line is laid out.
#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_table.h"
#include "layout/layout_pass.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/caret_line_shift.h"
#include "tables/cell_format.h"
#include "tables/cell_layout.h"
#include "tables/cell_navigation.h"
#include "tables/table_line_bits.h"
#include "tables/table_parts.h"
#include "tables/row_extent.h"
#include "tables/table_rows.h"
#include "tables/table_store.h"

namespace qd {
namespace {

int32_t Bottom(const LineEntry& line) { return line.top + line.height; }

// Placed later: on a later page, then a later column, then ending lower (the alignment
// shift taken off).
bool PlacedLater(const LineEntry& a, const LineEntry& b) {
  if (a.page != b.page) return a.page > b.page;
  if (a.column != b.column) return a.column > b.column;
  return Bottom(a) - a.alignment_shift > Bottom(b) - b.alignment_shift;
}

// The line of the row that ends at line `last` which is placed last; the row starts at the
// nearest line at or above with the start bit.
int32_t LowestLineOfRowEndingAt(const CTextBlock* block, int32_t last, uint32_t start_bit) {
  int32_t best = last;
  for (int32_t i = last; i >= 1; --i) {
    const LineEntry& line = block->Line(static_cast<uint32_t>(i));
    if ((line.cell_flags & kCellLine) == 0) break;
    if (PlacedLater(line, block->Line(static_cast<uint32_t>(best)))) best = i;
    if ((line.cell_flags & start_bit) != 0) break;
  }
  return best;
}

// The line below which line `index` goes: the row above's lowest line, the line before, or 0
// for the block's top. row_start (0-based, -1 none) is the first character of the row the
// line's cell starts; top_level tells whether rows are walked by their outermost row bits.
int32_t RowBottomLine(const CTextBlock* block, int32_t index, bool cell_first, int row_start, bool top_level) {
  if (index <= 1) return 0;
  if (cell_first && row_start >= 0) {
    // Cells of one row start at the same height: take the row's first line's reference.
    const int32_t holder = LineHolding(block, row_start, index - 1);
    if (holder >= 1 && holder < index && block->Line(static_cast<uint32_t>(holder)).first_char >= row_start) {
      const LineEntry& head = block->Line(static_cast<uint32_t>(holder));
      if ((head.cell_flags & kCellFirstOfRow) == 0) return head.row_reference;
      // Found afresh: the stored reference may name a line that has moved since.
      return RowBottomLine(block, holder, false, -1, top_level);
    }
  }
  const LineEntry& previous = block->Line(static_cast<uint32_t>(index - 1));
  if ((previous.cell_flags & kCellLastOfRow) == 0) return index - 1;
  return LowestLineOfRowEndingAt(block, index - 1, top_level ? kCellRowFirstLine : kCellFirstOfRow);
}

void MoveRecordTo(LineFormatRecord* record, const CEditorInstance* instance, const CTextBlock* block,
                  int32_t reference) {
  if (reference < 0) return;
  int32_t top = SettledTop(block);
  if (reference >= 1) {
    const LineEntry& line = block->Line(static_cast<uint32_t>(reference));
    top = SettledTop(block) + Bottom(line);
    // In page view the line below goes to the page column of the line it is placed below.
    if (record->column != line.column && instance != nullptr && (instance->view_mode & kViewPage) != 0) {
      SectionGeometry to{};
      if (GetSectionGeometry(instance, block, record->line_start, 0, kGeometryHorizontal,
                             static_cast<int32_t>(record->line_index), line.column, &to) == kOk) {
        ShiftLineX(record, GetColumnShift(instance, block, record->line_start, record->column, line.column, nullptr),
                   to);
      }
    }
    record->column = static_cast<int16_t>(line.column);
  }
  const int32_t delta = top - record->top;
  record->top += delta;
  record->text_top += delta;
  record->bottom += delta;
  record->paint_bottom += delta;
}

// Extra height for the last line of a cell with a minimum height.
int32_t CellBottomExtension(const CTextBlock* block, const LineFormatRecord& record, const CellLayoutInfo& cell) {
  if ((record.cell_flags & kCellEnds) == 0 || cell.minimum_height <= 0) return 0;
  int32_t first_top = record.top;
  if ((record.cell_flags & kCellBegins) == 0) {
    const int32_t holder = LineHolding(block, cell.first - 1, static_cast<int32_t>(record.line_index) - 1);
    if (holder >= 1) first_top = SettledTop(block) + block->Line(static_cast<uint32_t>(holder)).top;
  }
  const int32_t target = first_top + cell.minimum_height;
  return std::clamp(target - record.bottom, 0, 0xFFFF);
}

}  // namespace

int32_t FindRowBottomLine(const CTextBlock* block, int32_t line) {
  if (line <= 1 || line - 1 > block->line_count) return -1;
  if ((block->Line(static_cast<uint32_t>(line - 1)).cell_flags & kTableLastRowOfPart) == 0) return -1;
  return RowBottomLine(block, line, false, -1, true);
}

int32_t FindRowBottomOfLine(const CTextBlock* block, int32_t line) {
  if (line < 1 || line > block->line_count) return 0;
  int32_t end = line;
  while (end < block->line_count && (block->Line(static_cast<uint32_t>(end)).cell_flags & kCellRowEnd) == 0 &&
         (block->Line(static_cast<uint32_t>(end + 1)).cell_flags & kCellLine) != 0) {
    ++end;
  }
  const LineEntry& lowest = block->Line(static_cast<uint32_t>(LowestLineOfRowEndingAt(block, end, kCellRowFirstLine)));
  return Bottom(lowest);
}

int32_t FindStoredRowReference(const CTextBlock* block, int32_t line) {
  if (line < 1 || line > block->line_count) return kRowReferencePrevious;
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  if ((entry.cell_flags & kCellLine) == 0) {
    const int32_t found = FindRowBottomLine(block, line);
    return found != -1 ? found : entry.row_reference;
  }
  if ((entry.cell_flags & kCellBegins) == 0 && line > 1 &&
      (block->Line(static_cast<uint32_t>(line - 1)).cell_flags & kTableLastRowOfPart) != 0) {
    // The line follows a nested table inside its cell.
    return RowBottomLine(block, line, false, -1, false);
  }
  if ((entry.cell_flags & kCellFirstOfRow) == 0) return entry.row_reference;
  return RowBottomLine(block, line, false, -1, (entry.cell_flags & kCellRowFirstLine) != 0);
}

void MarkTableLine(uint32_t /*cell_flag*/, LineFormatRecord* record, TextBlockAccess* /*access*/,
                   const CellLayoutInfo* cell, CTextBlock* block, CEditorInstance* instance,
                   SectionGeometry* geometry) {
  const auto index = static_cast<int32_t>(record->line_index);
  const uint32_t previous =
      index > 1 && index - 1 <= block->line_count ? block->Line(static_cast<uint32_t>(index - 1)).cell_flags : 0;
  record->cell_extension = 0;
  if (cell == nullptr) {
    record->cell_flags = 0;
    record->row_reference = kRowReferencePrevious;
    if ((previous & kTableLastRowOfPart) != 0) {
      record->row_reference = RowBottomLine(block, index, false, -1, true);
      MoveRecordTo(record, instance, block, record->row_reference);
    }
    return;
  }
  // Cell lines are placed on pages with their rows; the column painting needs to know of
  // the page's columns.
  if (geometry != nullptr && (instance->view_mode & kViewPage) != 0 && geometry->columns > 1) {
    record->flags |= kLineOnColumnPage;
  }
  uint32_t bits = kCellLine;
  if (cell->alignment_set != 0) bits |= kTableAligned;
  if (cell->keep_row_together != 0) bits |= kTableKeepRow;
  if (cell->header_row != 0) bits |= kTableHeaderRow;
  if (cell->number_cell != 0) bits |= kTableNumberCell;
  if ((cell->edge_flags & kCellKeepColumnRight) != 0) bits |= kTableRightEdge;
  if ((cell->edge_flags & kCellKeepColumnLeft) != 0) bits |= kTableLeftEdge;
  if (cell->merge_end_column == cell->columns) bits |= kTableReachesLastColumn;
  if (cell->column == 1) bits |= kTableInColumn1;
  const auto handle = static_cast<int16_t>(cell->table);
  if (cell->merge_end_row == cell->rows && NextPartOfTable(block, handle) == 0) bits |= kTableLastRowOfTable;
  if (cell->row == 1 && PrevPartOfTable(block, handle) == 0) bits |= kTableFirstRowOfTable;
  // Old lines are not taken over before the rows that vertical merges hold together end.
  if (record->table_position == 0 || record->line_start + 1 > record->table_position) {
    record->table_position =
        static_cast<uint16_t>(std::clamp<int32_t>(std::max<int32_t>(record->table_position, cell->row_group_end), 0, 0xFFFF));
  }
  const bool ends_cell = record->line_end >= cell->last - 1;
  const bool starts_cell = record->line_start <= cell->first - 1;
  if (ends_cell) {
    bits |= kCellEnds;
    record->bottom = std::min(record->bottom + cell->bottom_frame, record->top + 0xFFFF);
    record->paint_bottom = record->bottom;
    if (cell->last == cell->row_end) {
      bits |= kCellLastOfRow;
      if (cell->merge_end_row == cell->rows) bits |= kTableLastRowOfPart;
    }
  }
  if (record->line_start <= cell->outer_row_start - 1) bits |= kCellRowFirstLine;
  if (record->line_end >= cell->outer_row_end - 1) bits |= kCellRowEnd;
  record->cell_flags = bits;
  const CellRecord* cells = block->cells.data();
  const int inner = FindCellAtPos(record->line_start, cells, block->cell_count());
  const int outer = inner != 0 ? FindOutermostCellAtStart(cells, inner) : 0;
  const bool top_level = outer != 0 && FindParentCell(cells, outer) == 0;
  if (starts_cell) {
    bits |= kCellBegins;
    record->text_top += cell->top_frame;
    record->bottom = std::min(record->bottom + cell->top_frame, record->top + 0xFFFF);
    record->paint_bottom = record->bottom;
    if (cell->first == cell->row_start) {
      bits |= kCellFirstOfRow;
      if (cell->row == 1) bits |= kTableRowOneOfPart;
    }
    record->cell_flags = bits;
    const int row_start = (top_level ? cell->outer_row_start : cell->row_start) - 1;
    const bool row_first = record->line_start <= row_start;
    record->row_reference = RowBottomLine(block, index, !row_first, row_start, top_level);
    MoveRecordTo(record, instance, block, record->row_reference);
  } else if ((previous & kTableLastRowOfPart) != 0) {
    // The line follows a nested table inside the cell.
    record->row_reference = RowBottomLine(block, index, false, -1, false);
    MoveRecordTo(record, instance, block, record->row_reference);
  }
  record->cell_flags = bits;
  const int32_t extension = CellBottomExtension(block, *record, *cell);
  if (extension > 0) {
    record->bottom += extension;
    record->paint_bottom = record->bottom;
    record->cell_extension = static_cast<uint16_t>(extension);
    record->cell_flags |= kTableExtended;
  }
}

namespace {

struct RowCell {
  int index;
  int32_t first_line, last_line;
};

// Moves the lines first..last of a cell down by free: the ones at the cell's top take it
// into their baseline and height, the others into their y. What a line then overflows the
// row's bottom by is its overflow, or is added to it for a nested row's second alignment.
void MoveCellLines(CTextBlock* block, int32_t first, int32_t last, int32_t free, int32_t row_bottom,
                   bool add_to_overflow) {
  const int32_t cell_top = block->Line(static_cast<uint32_t>(first)).top;
  for (int32_t k = first; k <= last; ++k) {
    LineEntry& line = block->Line(static_cast<uint32_t>(k));
    if (line.top == cell_top) {
      line.height = static_cast<int16_t>(line.height + free);
      line.text_top = static_cast<int16_t>(line.text_top + free);
      line.alignment_shift = static_cast<int16_t>(line.alignment_shift + free);
    } else {
      line.top += free;
    }
    line.cell_flags |= kTableAlignMoved;
    if ((line.flags & kLineHoldsObjects) != 0) line.flags |= kWorkPlaceObjectWindows;
    if (line.cell_extension != 0 && Bottom(line) > row_bottom) {
      const int32_t over = std::min<int32_t>(Bottom(line) - row_bottom, line.cell_extension);
      line.height = static_cast<int16_t>(line.height - over);
      line.cell_overflow = static_cast<uint16_t>(add_to_overflow ? over + line.cell_overflow : over);
    }
  }
}

// Aligns the cells of the row first_line..last_line whose outermost cells are top-level (or,
// with nested, every cell starting a cell of the row); the smallest line moved, 0 when none.
int32_t AlignRow(CTextBlock* block, int32_t first_line, int32_t last_line) {
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  const LineEntry& head = block->Line(static_cast<uint32_t>(first_line));
  int32_t row_bottom = 0;
  bool wants = false;
  for (int32_t i = first_line; i <= last_line; ++i) {
    const LineEntry& line = block->Line(static_cast<uint32_t>(i));
    if (line.page != head.page || line.column != head.column) return 0;
    if ((line.flags & kLineParagraphObjects) != 0) return 0;
    row_bottom = std::max(row_bottom, Bottom(line) - line.alignment_shift);
    if ((line.cell_flags & kTableAligned) != 0) wants = true;
  }
  if (!wants) return 0;
  // The outermost cells of the row, each with its lines.
  int32_t moved = 0;
  int32_t i = first_line;
  while (i <= last_line) {
    const int inner = FindCellAtPos(block->Line(static_cast<uint32_t>(i)).first_char, cells, count);
    const int outer = inner != 0 ? FindOutermostCell(cells, inner) : 0;
    if (outer == 0) {
      ++i;
      continue;
    }
    const int32_t first = i;
    const int end_mark = cells[outer - 1].last - 1;
    int32_t last = i;
    while (last < last_line && block->Line(static_cast<uint32_t>(last + 1)).first_char <= end_mark) ++last;
    i = last + 1;
    CellFormat format{};
    if (!GetCellFormat(cells[outer - 1].format_id, &format)) continue;
    if (format.vertical_alignment != 1 && format.vertical_alignment != 2) continue;
    int32_t lowest = first;
    for (int32_t k = first; k <= last; ++k) {
      if (Bottom(block->Line(static_cast<uint32_t>(k))) > Bottom(block->Line(static_cast<uint32_t>(lowest)))) lowest = k;
    }
    const LineEntry& low = block->Line(static_cast<uint32_t>(lowest));
    int32_t free = row_bottom - (Bottom(low) - low.alignment_shift) + low.cell_extension;
    if (format.vertical_alignment == 1) free /= 2;
    if (free <= 0) continue;
    MoveCellLines(block, first, last, free, row_bottom, false);
    if (moved == 0 || first < moved) moved = first;
  }
  return moved;
}


// Aligns the cells first_cell..last_cell of one nested row to the row's lowest line; the
// smallest line moved, 0 when none. A row with a line on another page or column, or with
// objects anchored in a line, is left as it is.
int32_t AlignNestedRow(CTextBlock* block, int first_cell, int last_cell) {
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  TableInfo info{};
  if (!GetTableRecord(cells[first_cell - 1].table_handle, &info) || info.columns == 0) return 0;
  struct Lines {
    int index;
    int32_t first, last;
  };
  std::vector<Lines> measured;
  const LineEntry* head = nullptr;
  int32_t row_bottom = 0;
  for (int c = first_cell; c != 0 && c <= last_cell; c = c < last_cell ? NextCellOfTable(cells, c, 1, count) : 0) {
    const CellRecord& cell = cells[c - 1];
    if (IsPlaceholder(cell)) continue;
    // A cell whose vertical merge goes on below is measured with the row where it ends.
    const int below = NextCellOfTable(cells, c, info.columns, count);
    if (below != 0 && (cells[below - 1].merge_flags & kCoveredFromAbove) != 0) continue;
    const int32_t first = LineHolding(block, cell.first - 1, block->line_count);
    const int32_t last = LineHolding(block, cell.last - 1, block->line_count);
    if (first < 1 || last < first) return 0;
    for (int32_t k = first; k <= last; ++k) {
      const LineEntry& line = block->Line(static_cast<uint32_t>(k));
      if (head == nullptr) head = &line;
      if (line.page != head->page || line.column != head->column) return 0;
      if ((line.flags & kLineParagraphObjects) != 0) return 0;
      row_bottom = std::max(row_bottom, Bottom(line) - line.alignment_shift);
    }
    measured.push_back({c, first, last});
  }
  int32_t moved = 0;
  for (const Lines& m : measured) {
    CellFormat format{};
    if (!GetCellFormat(cells[m.index - 1].format_id, &format)) continue;
    if (format.vertical_alignment != 1 && format.vertical_alignment != 2) continue;
    int32_t lowest = m.first;
    for (int32_t k = m.first; k <= m.last; ++k) {
      const LineEntry& line = block->Line(static_cast<uint32_t>(k));
      const LineEntry& low = block->Line(static_cast<uint32_t>(lowest));
      if (Bottom(line) - line.alignment_shift > Bottom(low) - low.alignment_shift) lowest = k;
    }
    const LineEntry& low = block->Line(static_cast<uint32_t>(lowest));
    int32_t free = row_bottom - (Bottom(low) - low.alignment_shift) + low.cell_extension;
    if (format.vertical_alignment == 1) free /= 2;
    if (free <= 0) continue;
    MoveCellLines(block, m.first, m.last, free, row_bottom, true);
    if (moved == 0 || m.first < moved) moved = m.first;
  }
  return moved;
}

// The rows of the tables nested in the outermost row first_line..last_line, deepest first:
// each nested row's centred and bottom-aligned cells move down to its lowest line. The
// smallest line moved, 0 when none.
int32_t LayoutNestedRowHeights(CTextBlock* block, int32_t first_line, int32_t last_line) {
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  const int32_t from = block->Line(static_cast<uint32_t>(first_line)).first_char;
  const int32_t to =
      last_line < block->line_count ? block->Line(static_cast<uint32_t>(last_line + 1)).first_char : block->length;
  // The first cell of every nested row in the row's text, with its depth.
  struct NestedRow {
    int depth;
    int first, last;
  };
  std::vector<NestedRow> rows;
  int deepest = 0;
  const int at_start = FindCellAtPos(from, cells, count);
  for (int i = at_start != 0 ? FindOutermostCell(cells, at_start) : count + 1; i <= count; ++i) {
    const CellRecord& cell = cells[i - 1];
    if (cell.first - 1 < from) continue;
    if (cell.first - 1 >= to) break;
    const int depth = GetCellNestingDepth(i, cells);
    if (depth < 2) continue;
    TableInfo info{};
    int column = 0;
    int row = 0;
    if (!GetCellRowColumn(cells, i, &info, &column, &row) || column != 1 || info.columns == 0) continue;
    const int last = info.columns > 1 ? NextCellOfTable(cells, i, info.columns - 1, count) : i;
    if (last == 0) continue;
    rows.push_back({depth, i, last});
    deepest = std::max(deepest, depth);
  }
  int32_t moved = 0;
  for (int depth = deepest; depth >= 2; --depth) {
    for (const NestedRow& r : rows) {
      if (r.depth != depth) continue;
      const int32_t at = AlignNestedRow(block, r.first, r.last);
      if (at != 0 && (moved == 0 || at < moved)) moved = at;
    }
  }
  return moved;
}

}  // namespace

int32_t LayoutTableRowHeight(HWND /*window*/, HDC /*dc*/, CEditorInstance* instance, CTextBlock* block,
                             int32_t first_line, int32_t last_line, LayoutPass* pass) {
  if (first_line < 1 || last_line > block->line_count || first_line > last_line) return first_line;
  // Only rows with a centred or bottom-aligned cell, at any depth, have lines to move.
  bool aligned = false;
  for (int32_t i = first_line; i <= last_line && !aligned; ++i) {
    aligned = (block->Line(static_cast<uint32_t>(i)).cell_flags & kTableAligned) != 0;
  }
  if (!aligned) return first_line;
  const CaretLineShift caret(instance, block, last_line, pass);
  const int32_t nested = LayoutNestedRowHeights(block, first_line, last_line);
  const int32_t outer = AlignRow(block, first_line, last_line);
  caret.Report();
  const int32_t moved = nested == 0 ? outer : outer == 0 ? nested : std::min(nested, outer);
  return moved != 0 ? moved : first_line;
}

}  // namespace qd
