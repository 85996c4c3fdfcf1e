// Page-view placement of table rows (see row_pagination.h).
//
// A row is laid out flowing down from the line it was placed below; here the lines that
// reach below the text bottom move on. A failing first line of a cell, a row kept on one
// page (until it moved once) or a line with a cell's extra height takes the whole row along;
// any other line takes only the rest of its cell, and the row breaks there. Every moved run
// starts at the new text top, below the room kept for repeated header rows.
#include "tables/row_pagination.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "objects/object_layout.h"
#include "store/block_tops.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/caret_line_shift.h"
#include "tables/cell_navigation.h"
#include "tables/header_rows.h"
#include "tables/table_line_bits.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

constexpr int32_t kHeaderSlack = 300;
constexpr WCHAR kPageBreakChar = 12;
constexpr WCHAR kColumnBreakChar = 14;
constexpr uint32_t kPlacementFlags = kLineBeginsPage | kLineBeginsColumn | kLineRepeatedHeaderRow;

LineEntry& At(CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }
int32_t Bottom(const LineEntry& line) { return line.top + line.height; }
int16_t ToExtent(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, 0, 0x7FFF)); }

// The page and column a row's lines lie on, and where text may go there.
struct RowFrame {
  int32_t page = 1, page_in_section = 1, column = 1, columns = 1;
  int32_t text_top = 0, text_bottom = 0, next_page_top = 0;
  int32_t columns_top = 0;  // the section's top on this page when its columns begin below the text top
  int16_t header_extent = 0, footer_extent = 0;
};

bool FrameOfLine(const CEditorInstance* instance, const CTextBlock* at, int32_t index, RowFrame* frame) {
  const LineEntry& line = at->Line(static_cast<uint32_t>(index));
  SectionGeometry g{};
  if (GetSectionGeometry(instance, at, line.first_char, 0, kGeometryVertical, index, line.column, &g) != kOk) {
    return false;
  }
  frame->page = g.page_number;
  frame->page_in_section = g.page_in_section;
  frame->column = std::max(g.column, 1);
  frame->text_top = g.text_top;
  frame->text_bottom = g.text_bottom;
  frame->next_page_top = g.next_page_top;
  return true;
}

// The text area of a page of the section at the row: what lines at its text top store.
void TakeTextArea(CEditorInstance* instance, const CTextBlock* block, int offset, RowFrame* frame, int32_t* height) {
  int32_t header = 0;
  int32_t footer = 0;
  int32_t text_height = 0;
  if (CalcSectionTextArea(instance, block, offset, frame->page_in_section, frame->page, &header, &footer,
                          &text_height) != kOk) {
    header = footer = text_height = 0;
  }
  frame->header_extent = ToExtent(header);
  frame->footer_extent = ToExtent(footer);
  *height = text_height;
  frame->text_top = frame->next_page_top + header;
}

// The last line of the innermost cell holding the line's first character, within last.
int32_t CellEndLine(const CTextBlock* block, int32_t line, int32_t last) {
  const CellRecord* cells = block->cells.data();
  const int cell = FindCellAtPos(block->Line(static_cast<uint32_t>(line)).first_char, cells, block->cell_count());
  if (cell == 0) return line;
  const int end_mark = cells[cell - 1].last - 1;
  int32_t end = line;
  while (end < last && block->Line(static_cast<uint32_t>(end + 1)).first_char <= end_mark) ++end;
  return end;
}

void MoveLineToColumn(CEditorInstance* instance, CTextBlock* block, int32_t index, int column) {
  LineEntry& line = At(block, index);
  if (line.column == column) return;
  // A section's first character always answers column 1: the next one names the columns.
  const int offset = line.first_char + 1 < block->length ? line.first_char + 1 : line.first_char;
  SectionGeometry to{};
  if (GetSectionGeometry(instance, block, offset, 0, kGeometryHorizontal, index, column, &to) == kOk) {
    const int32_t distance = GetColumnShift(instance, block, offset, line.column, column, nullptr);
    ShiftLineX(&line, distance, to);
  }
  line.column = static_cast<uint16_t>(column);
}

// The line's bottom, or that of the objects anchored in its paragraph when lower.
int32_t LowestOf(const CEditorInstance* instance, const CTextBlock* block, const LineEntry& line) {
  if ((line.flags & kLineParagraphObjects) == 0) return Bottom(line);
  return std::max(Bottom(line), GetMaxObjectBottom(instance, block, line.first_char + 1,
                                                   line.first_char + line.shown_length + 1));
}

// What a moved line changes beside its top: its objects follow it.
void FollowLine(CEditorInstance* instance, CTextBlock* block, int32_t index) {
  LineEntry& line = At(block, index);
  if ((line.flags & kLineParagraphObjects) != 0) {
    (void)MoveParagraphObjects(instance, block, line.first_char + 1, line.first_char + line.shown_length + 1,
                               line.box_left, line.top + line.band_top_offset);
  }
  if ((line.flags & kLineHoldsObjects) != 0) PlaceInlineObjectWindowsOfLine(instance, block, index);
}

// The document's first row: it starts at the first page's text top.
bool StartFirstPage(CEditorInstance* instance, CTextBlock* block, int32_t first, int32_t last, RowFrame* frame) {
  int32_t text_height = 0;
  frame->next_page_top = kPageGap;  // the page's top
  TakeTextArea(instance, block, At(block, first).first_char, frame, &text_height);
  const int32_t base = BlockTop(instance, block);
  const int32_t delta = frame->text_top - (base + At(block, first).top);
  for (int32_t i = first; i <= last; ++i) {
    LineEntry& line = At(block, i);
    line.top += delta;
    line.page = 1;
    line.page_in_section = 1;
    if (line.top + base == frame->text_top) {
      line.flags |= kLineBeginsPage | kLineBeginsColumn;
      line.header_extent = frame->header_extent;
      line.footer_extent = frame->footer_extent;
    }
    if (delta != 0) FollowLine(instance, block, i);
  }
  frame->text_bottom = frame->text_top + text_height;
  frame->next_page_top = frame->text_bottom + frame->footer_extent + kPageGap;
  frame->page = frame->page_in_section = frame->column = 1;
  return true;
}

// Where a moved run starting at line `run` goes: the target, or its reference line's bottom
// when that line lies lower on the target page and column.
int32_t ReferenceTarget(const CTextBlock* block, int32_t run, const RowFrame& to, int32_t base, int32_t target) {
  const int32_t reference = FindStoredRowReference(block, run);
  if (reference < 1 || reference >= run) return target;
  const LineEntry& line = block->Line(static_cast<uint32_t>(reference));
  if (line.page != to.page || line.column != to.column) return target;
  return std::max(target, base + Bottom(line));
}

// Among the lines given the header flag, only the first of each page and column keeps it.
void KeepFirstHeaderFlags(CTextBlock* block, int32_t first, int32_t last) {
  int32_t page = 0;
  int32_t column = 0;
  for (int32_t i = first; i <= last; ++i) {
    LineEntry& line = At(block, i);
    if ((line.flags & kLineRepeatedHeaderRow) == 0) continue;
    if (line.page == page && line.column == column) {
      line.flags &= ~kLineRepeatedHeaderRow;
      continue;
    }
    page = line.page;
    column = line.column;
  }
}

}  // namespace

int32_t PaginateTableRows(CEditorInstance* instance, CTextBlock* block, int32_t first_line, int32_t last_line,
                          LayoutPass* pass) {
  if ((instance->view_mode & kViewPage) == 0) return first_line;
  if (first_line < 1 || last_line > block->line_count || first_line > last_line) return first_line;
  const CaretLineShift caret(instance, block, last_line, pass);
  const int32_t base = BlockTop(instance, block);
  for (int32_t i = first_line; i <= last_line; ++i) {
    LineEntry& line = At(block, i);
    line.flags &= ~kPlacementFlags;
    line.header_extent = line.footer_extent = 0;
  }
  // 1. The frame of the page the row starts on: that of the line it was placed below.
  RowFrame frame{};
  bool page_forced = false;
  bool column_forced = false;
  {
    LineEntry& head = At(block, first_line);
    int32_t reference = head.row_reference == kRowReferencePrevious ? first_line - 1 : head.row_reference;
    const CTextBlock* at = block;
    if (reference < 1 && block->prev != nullptr && block->prev->line_count >= 1) {
      at = block->prev;
      reference = at->line_count;
    }
    if (reference < 1) {
      if (!StartFirstPage(instance, block, first_line, last_line, &frame)) return first_line;
    } else if (!FrameOfLine(instance, at, reference, &frame)) {
      return first_line;
    }
    SectionGeometry facts{};
    const int32_t facts_line = reference < 1 ? first_line : at == block ? reference : 0;
    if (GetSectionGeometry(instance, block, head.first_char, 0, kGeometryVertical, facts_line, 0, &facts) == kOk) {
      frame.columns = std::max<int>(facts.columns, 1);
      frame.columns_top = facts.columns_top;
      if (facts.section_start != 0 && facts.new_page != 0 && reference >= 1) page_forced = true;
    }
    // 2. Forced moves.
    const WCHAR before = head.first_char > 0 ? block->chars()[head.first_char - 1] : 0;
    if (reference >= 1) {
      if (before == kPageBreakChar || (head.flags & kLinePageBreakBefore) != 0) page_forced = true;
      if (before == kColumnBreakChar || (head.cell_flags & kTableColumnBreakPending) != 0) column_forced = true;
    }
    head.cell_flags &= ~kTableColumnBreakPending;
  }
  for (int32_t i = first_line; i <= last_line; ++i) {
    LineEntry& line = At(block, i);
    line.page = static_cast<uint16_t>(frame.page);
    line.page_in_section = static_cast<int16_t>(frame.page_in_section);
    MoveLineToColumn(instance, block, i, frame.column);
  }

  int32_t start = first_line;
  bool header_known = false;
  int32_t header_height = 0;
  bool moved_once = false;
  std::vector<uint8_t> marks;
  // Each pass moves at least one run to a text top, where it is not marked again; the bound
  // only guards against a frame that does not advance.
  for (int guard = 0; guard < 4096; ++guard) {
    const LineEntry& head = At(block, first_line);
    marks.assign(static_cast<size_t>(last_line - start + 1), 0);
    auto mark = [&](int32_t from, int32_t to) {
      for (int32_t i = from; i <= to; ++i) marks[static_cast<size_t>(i - start)] = 1;
    };
    bool any = false;
    bool whole = false;
    // 3. What does not fit.
    if (page_forced || column_forced) {
      mark(start, last_line);
      any = whole = true;
    } else {
      for (int32_t i = first_line; i <= last_line; ++i) {
        const LineEntry& line = At(block, i);
        if (static_cast<int64_t>(base) + LowestOf(instance, block, line) <= frame.text_bottom) continue;
        if ((line.flags & (kLineBeginsPage | kLineBeginsColumn)) != 0) continue;
        any = true;
        if ((head.flags & kLineKeepWithNext) != 0 || (line.cell_flags & kCellBegins) != 0 ||
            ((line.cell_flags & kTableKeepRow) != 0 && !moved_once) || line.cell_extension != 0) {
          mark(first_line, last_line);
          whole = true;
          break;
        }
        const int32_t end = CellEndLine(block, i, last_line);
        mark(i, end);
        i = end;
      }
    }
    if (!any) break;
    // 4. Paragraphs kept with the row's first line go with it.
    if (whole && !page_forced && !column_forced && start == first_line && first_line > 1 &&
        (At(block, first_line - 1).cell_flags & kCellLine) == 0) {
      const int32_t back = BackUpOverKeepWithNext(block, first_line, first_line - 1);
      if (back >= 1 && back < first_line) {
        start = back;
        marks.assign(static_cast<size_t>(last_line - start + 1), 1);
      }
    }
    // 5. A run that already starts a column cannot move further.
    bool stuck = false;
    for (int32_t i = start; i <= last_line && !stuck; ++i) {
      stuck = marks[static_cast<size_t>(i - start)] != 0 && (At(block, i).flags & kLineBeginsColumn) != 0;
    }
    if (stuck) break;
    const bool to_page = page_forced || frame.column >= frame.columns;
    RowFrame next = frame;
    int32_t text_height = 0;
    bool top_inside = false;
    const int offset = At(block, first_line).first_char;
    if (to_page) {
      next.page = frame.page + 1;
      next.page_in_section = frame.page_in_section + 1;
      next.column = 1;
      next.columns_top = 0;
      TakeTextArea(instance, block, offset, &next, &text_height);
      next.text_bottom = next.text_top + text_height;
      next.next_page_top = next.text_bottom + next.footer_extent + kPageGap;
    } else {
      next.column = frame.column + 1;
      top_inside = frame.columns_top > 0 && frame.columns_top >= frame.text_top;
      RowFrame area = frame;
      area.next_page_top = 0;
      TakeTextArea(instance, block, offset, &area, &text_height);
      next.header_extent = area.header_extent;
      next.footer_extent = area.footer_extent;
      text_height = next.text_bottom - next.text_top;
    }
    if (!header_known) {
      header_known = true;
      int32_t header_top = 0;
      int32_t body_top = 0;
      if (FindRepeatedHeaderRow(instance, block, first_line, &header_top, &body_top, nullptr)) {
        header_height = body_top - header_top;
      }
    }
    int32_t target = top_inside ? frame.columns_top : next.text_top;
    const int32_t room = next.text_bottom - target;
    const bool header = header_height > 0 && header_height + kHeaderSlack < std::min(room, text_height);
    if (header) target += header_height;
    // 6. Every marked run moves to the target, or below the line it was placed below when
    // that one went there first (a nested table's lines moved ahead of the lines after it).
    for (int32_t i = start; i <= last_line; ++i) {
      if (marks[static_cast<size_t>(i - start)] == 0) continue;
      const int32_t delta = ReferenceTarget(block, i, next, base, target) - (base + At(block, i).top);
      for (; i <= last_line && marks[static_cast<size_t>(i - start)] != 0; ++i) {
        LineEntry& line = At(block, i);
        line.top += delta;
        line.page = static_cast<uint16_t>(next.page);
        line.page_in_section = static_cast<int16_t>(next.page_in_section);
        MoveLineToColumn(instance, block, i, next.column);
        line.flags &= ~kPlacementFlags;
        line.header_extent = line.footer_extent = 0;
        if (base + line.top == target) {
          line.flags |= top_inside ? kLineBeginsColumn : kLineBeginsPage | kLineBeginsColumn;
          if (header) line.flags |= kLineRepeatedHeaderRow;
          if (!top_inside) {
            line.header_extent = ToExtent(next.header_extent + (header ? header_height : 0));
            line.footer_extent = next.footer_extent;
          }
        }
        FollowLine(instance, block, i);
      }
    }
    // 7. The row is checked again on its new page.
    frame = next;
    moved_once = true;
    page_forced = column_forced = false;
  }
  // 8.
  KeepFirstHeaderFlags(block, first_line, last_line);
  caret.Report();
  return start;
}

void ReplaceStoredTableRow(CEditorInstance* instance, CTextBlock* block, int32_t first_line, int32_t last_line) {
  if ((instance->view_mode & kViewPage) == 0) return;
  if (first_line < 1 || last_line > block->line_count || first_line > last_line) return;
  // The alignment comes off; the row is stacked again from the line above it.
  const int32_t old_reference = At(block, first_line).row_reference;
  const int32_t reference = FindStoredRowReference(block, first_line);
  for (int32_t i = first_line; i <= last_line; ++i) {
    LineEntry& line = At(block, i);
    if ((line.cell_flags & kTableAlignMoved) != 0) {
      line.height = static_cast<int16_t>(line.height - line.alignment_shift + line.cell_overflow);
      line.text_top = static_cast<int16_t>(line.text_top - line.alignment_shift);
      line.alignment_shift = 0;
      line.cell_overflow = 0;
      line.cell_flags &= ~kTableAlignMoved;
    }
    if ((line.cell_flags & kCellBegins) != 0 && (i == first_line || line.row_reference == old_reference)) {
      line.row_reference = reference;
    }
    // Within a cell a line follows the line before, unless that one ends a nested table.
    const int32_t r = line.row_reference;
    if ((line.cell_flags & kCellBegins) == 0 && i > 1 && (At(block, i - 1).cell_flags & kTableLastRowOfPart) == 0) {
      line.top = Bottom(At(block, i - 1));
    } else if (r >= 1 && r < i) {
      const LineEntry& above = At(block, r);
      line.top = Bottom(above);
      if (line.column != above.column) MoveLineToColumn(instance, block, i, above.column);
    }
  }
  (void)PaginateTableRows(instance, block, first_line, last_line, nullptr);
  (void)LayoutTableRowHeight(nullptr, nullptr, instance, block, first_line, last_line, nullptr);
}

}  // namespace qd
