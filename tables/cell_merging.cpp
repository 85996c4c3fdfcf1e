// Merging a rectangle of cells into its top-left cell, and splitting merged areas again.
//
// A merge keeps every cell record: the covered ones become placeholders without characters
// and their text moves into the owner as paragraphs of its own. A split gives each covered
// cell an end mark back before its flags go, so no cell is ever left flagless without a mark.
#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "format/char_format_ops.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/part_grid.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"
#include "tables/table_structure_parts.h"

namespace qd {
namespace {

constexpr uint16_t kMergeBits = kCoveredFromLeft | kCoveredFromAbove | kMergedRight;

// The index is 1-based and must not be 0. The reference points into the block's array; the merge
// below fetches it anew after a text edit.
CellRecord& At(CTextBlock* block, int index) { return block->cells[static_cast<uint32_t>(index - 1)]; }

// The rectangle of the selected cells, both ends in one part of one block.
struct Selected {
  CTextBlock* block = nullptr;
  int16_t handle = 0;
  int first_row = 0, last_row = 0, first_column = 0, last_column = 0;
  // True when both ends of the selection are at the same offset, that is for a bare caret.
  bool empty = false;
};

bool SelectedCells(const CEditorInstance* instance, Selected* s) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr) || range.block_a != range.block_b) return false;
  CellPosition a{};
  CellPosition b{};
  if (!GetCellPosition(range.block_a, range.cell_a, &a) || !GetCellPosition(range.block_b, range.cell_b, &b) ||
      a.table_handle != b.table_handle) {
    return false;
  }
  s->block = range.block_a;
  s->handle = a.table_handle;
  // The selection may have been drawn in either direction. From row 3, column 1 to row 1, column 4
  // it becomes rows 1 to 3 and columns 1 to 4.
  s->first_row = std::min(a.row, b.row);
  s->last_row = std::max(a.row, b.row);
  s->first_column = std::min(a.column, b.column);
  s->last_column = std::max(a.column, b.column);
  s->empty = range.offset_a == range.offset_b;
  return true;
}

// The rectangle a merge of the selection covers: the last row and column widened to the
// merges they end in. False when the rows do not line up into one rectangle.
bool MergeRectangle(const CEditorInstance* instance, Selected* s, PartGrid* grid) {
  if (!SelectedCells(instance, s) || (s->first_row == s->last_row && s->first_column == s->last_column)) return false;
  if (!BuildPartGrid(s->block, s->handle, grid)) return false;
  const CellRecord* cells = s->block->cells.data();
  const int count = s->block->cell_count();
  const auto covered = [&](int r, int c, uint16_t bit) {
    const int i = grid->At(r, c);
    return i != 0 && (cells[i - 1].merge_flags & bit) != 0;
  };
  int end_column = 0;
  for (int r = s->first_row; r <= s->last_row; ++r) {
    // A row that starts inside a horizontal merge would cut that merge in two, so the rectangle is
    // refused.
    if (covered(r, s->first_column, kCoveredFromLeft)) return false;
    // The rows must end in the same column. If row 1 merges columns 2 and 3 and row 2 does not,
    // selecting columns 1 and 2 gives 3 and then 2, which fails. The 0 in end_column means no row
    // seen yet, since columns start at 1.
    const int e = MergeEndColumn(cells, grid->At(r, s->last_column), s->last_column, grid->columns, count);
    if (end_column != 0 && e != end_column) return false;
    end_column = e;
  }
  int end_row = 0;
  // This runs to end_column rather than the selected last column, because the columns gained by
  // widening must line up at the bottom too.
  for (int c = s->first_column; c <= end_column; ++c) {
    if (covered(s->first_row, c, kCoveredFromAbove)) return false;
    const int e = MergeEndRow(cells, grid->At(s->last_row, c), s->last_row, grid->rows, grid->columns, count);
    if (end_row != 0 && e != end_row) return false;
    end_row = e;
  }
  // The rectangle is widened at the very end, so a refusal leaves the selected rows and columns as
  // they were.
  s->last_column = end_column;
  s->last_row = end_row;
  return true;
}

}  // namespace

// An unreadable format is passed on as null, and the cell is then measured without borders and
// margins.
int32_t GetCellContentWidth(CEditorInstance* instance, const CTextBlock* block, int index, bool nested) {
  CellFormat format{};
  const bool has_format = GetCellFormat(block->cells[static_cast<uint32_t>(index - 1)].format_id, &format);
  return GetCellContentWidthWith(instance, block, index, has_format ? &format : nullptr, nested);
}

// With nested set and nested cells present, the result is the distance from the cell's x to the
// rightmost nested edge plus the right frame. Otherwise it is the document's character extent plus
// the horizontal frame. A result of 0 means the extent could not be measured, which
// SplitMergedCell treats as too narrow.
int32_t GetCellContentWidthWith(CEditorInstance* instance, const CTextBlock* block, int index,
                                const CellFormat* given, bool nested) {
  const CellRecord* cells = block->cells.data();
  const CellRecord& cell = cells[index - 1];
  const CellFormat format = given != nullptr ? *given : CellFormat{};
  const bool has_format = given != nullptr;
  const int inner = CountNestedCells(cells, index, block->cell_count());
  if (nested && inner > 0) {
    int32_t right = 0;
    // The nested records, at whatever depth, directly follow the cell, so the index range from
    // CountNestedCells covers them.
    for (int i = index + 1; i <= index + inner; ++i) right = std::max(right, cells[i - 1].x + cells[i - 1].width);
    return right - cell.x + (has_format ? format.borders[kRight] + format.margins[kRight] : 0);
  }
  // What a cell's text needs at the least: its widest character, measured over the document.
  ExtentsRecord extents{};
  int32_t ascent = 0;
  if (GetMaxCharExtents(instance, &extents, &ascent) != kOk || extents.x <= 0) return 0;
  return extents.x + (has_format ? HorizontalFrame(format) : 0);
}

// Inserts one paragraph character in front of the mark that ends the owner, then shares the two
// marks out. For an owner at 5 to 9 the new character takes position 9 and the old mark moves to
// 10. The owner ends at 9 again and the placeholder becomes 10 to 10. If the insertion fails, no
// record is adjusted here.
ErrorCode RestoreCellEndMark(CEditorInstance* instance, CTextBlock* block, int placeholder) {
  const int mark = At(block, placeholder).last;  // the end mark the placeholder follows
  int owner = 0;
  // The search runs backwards for the nearest cell that has characters and ends at the same mark;
  // placeholders between them are passed over.
  for (int i = placeholder - 1; i >= 1 && owner == 0; --i) {
    const CellRecord& c = At(block, i);
    if (!IsPlaceholder(c) && c.last == mark) owner = i;
  }
  const WCHAR paragraph = 10;
  const ErrorCode rc = InsertDeleteText(instance, block, mark - 1, 1, &paragraph, true, 0);
  if (rc != kOk) return rc;
  // The new mark ends the owner; the old one is the placeholder's now.
  for (int i = owner != 0 ? owner : placeholder; i < placeholder; ++i) {
    CellRecord& c = At(block, i);
    // Corrects just those records whose end the insertion moved along with the old mark.
    if (c.last != mark + 1) continue;
    c.last = static_cast<uint16_t>(mark);
    // Placeholders between the owner and this one must stay empty, so their first is kept one
    // above their last.
    if (i != owner) c.first = static_cast<uint16_t>(mark + 1);
  }
  CellRecord& p = At(block, placeholder);
  p.first = static_cast<uint16_t>(mark + 1);
  p.last = static_cast<uint16_t>(mark + 1);
  return kOk;
}

// Widths are settled before any mark is restored, so a merge that is too narrow is refused
// unchanged. If an end mark cannot be restored, the cells already handled stay split. The status
// is left alone when the position or the grid cannot be read.
bool SplitMergedCell(CEditorInstance* instance, CTextBlock* block, int owner, ErrorCode* status) {
  CellPosition at{};
  if (!GetCellPosition(block, owner, &at)) return false;
  PartGrid grid;
  if (!BuildPartGrid(block, at.table_handle, &grid)) return false;
  const int count = block->cell_count();
  const int end_row = MergeEndRow(block->cells.data(), owner, at.row, grid.rows, grid.columns, count);
  const int end_column = MergeEndColumn(block->cells.data(), owner, at.column, grid.columns, count);
  CellRecord& a = At(block, owner);
  if (end_column > at.column) {
    // The first column must hold the content, the rest of the area what is left of it.
    const int32_t e = GetCellContentWidth(instance, block, owner, true);
    const int32_t g = GetCellContentWidth(instance, block, owner, false);
    const int second = grid.At(at.row, at.column + 1);
    CellRecord& next = At(block, second);
    // The right limit of the second column: its own right edge if the merge goes on behind it,
    // otherwise the right edge of the merged cell.
    const int32_t right = end_column > at.column + 1 ? next.x + next.width : a.x + a.width;
    // Two things must fit: both needs within the merged width, and, if the first column has to
    // grow, the second one's need in what remains before its right limit.
    if (e == 0 || g == 0 || a.width < e + g || (next.x - a.x < e && right - (a.x + e) < g)) {
      *status = kSplitTooNarrow;
      return false;
    }
    // Example: the merged cell has x 0 and width 200, the second cell x 50, and the needs are 80
    // and 30. Since 50 is below 80, the second cell moves to x 80 with width 120 and the first
    // gets width 80.
    if (next.x - a.x < e) {
      // The second cell gives up what the first needs; later columns keep their places.
      next.x = a.x + e;
      next.width = right - next.x;
      a.width = e;
    } else {
      a.width = next.x - a.x;
    }
  }
  for (int r = at.row; r <= end_row; ++r) {
    for (int c = at.column; c <= end_column; ++c) {
      const int index = grid.At(r, c);
      if (index != owner && IsPlaceholder(At(block, index))) {
        const ErrorCode rc = RestoreCellEndMark(instance, block, index);
        if (rc != kOk) {
          *status = rc;
          return false;
        }
      }
      // The owner loses its flags here as well, so afterwards no cell of the area refers to a
      // neighbour.
      At(block, index).merge_flags &= static_cast<uint16_t>(~kMergeBits);
    }
  }
  return true;
}

// Splits the horizontal merges of the given rows that overlap the column range. The result says
// whether anything was split, even if a later split failed, so the status has to be checked
// separately.
bool SplitHorizontalMerges(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first_row, int last_row,
                           int first_column, int last_column, ErrorCode* status) {
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid)) return false;
  bool split = false;
  for (int r = first_row; r <= last_row; ++r) {
    // The scan starts at column 1 because a merge that reaches into the range may begin to the
    // left of it.
    for (int c = 1; c <= grid.columns; ++c) {
      const int index = grid.At(r, c);
      // The pointer is fetched for each cell, as the split at the end of the loop edits the block.
      const CellRecord* cells = block->cells.data();
      // Once a merge is split its flags are gone, so its remaining cells fail this test and it is
      // not split twice.
      if ((cells[index - 1].merge_flags & (kCoveredFromLeft | kMergedRight)) == 0) continue;
      int origin_column = c;
      int origin_row = r;
      const int origin = FindMergeOriginCell(cells, index, grid.columns, &origin_column, &origin_row);
      const int end = MergeEndColumn(cells, origin, origin_column, grid.columns, block->cell_count());
      // For the range 3 to 4, a merge over columns 2 to 3 overlaps and is split, while one over 1
      // to 2 ends before 3 and is left.
      if (end == origin_column || end < first_column || origin_column > last_column) continue;
      if (!SplitMergedCell(instance, block, origin, status)) return split;
      split = true;
    }
  }
  return split;
}

// Splits the vertical merges that begin in the given rows and run on below last_row. They show as
// covered cells in the row just below, which is why that row must exist.
bool SplitMergesLeavingRows(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first_row, int last_row,
                            ErrorCode* status) {
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid) || last_row >= grid.rows) return false;
  bool split = false;
  for (int c = 1; c <= grid.columns; ++c) {
    const CellRecord* cells = block->cells.data();
    const int below = grid.At(last_row + 1, c);
    if ((cells[below - 1].merge_flags & kCoveredFromAbove) == 0) continue;
    int origin_column = c;
    int origin_row = last_row + 1;
    const int origin = FindMergeOriginCell(cells, below, grid.columns, &origin_column, &origin_row);
    // Merges that begin above first_row are left alone. A merge several columns wide is taken up
    // in its first column.
    if (origin_row < first_row || origin_column != c) continue;
    if (!SplitMergedCell(instance, block, origin, status)) return split;
    split = true;
  }
  return split;
}

bool CanMergeSelectedCells(const CEditorInstance* instance) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr)) return false;
  if (range.cell_a == range.cell_b && range.block_a == range.block_b) return false;
  Selected s;
  PartGrid grid;
  return MergeRectangle(instance, &s, &grid);
}

// A selection with extent is accepted without looking for a merge. SplitSelectedCells then passes
// over unmerged cells and returns false if nothing was split. A bare caret needs a cell merged to
// the right or downwards.
bool CanSplitSelectedCell(const CEditorInstance* instance) {
  Selected s;
  if (!SelectedCells(instance, &s)) return false;
  if (!s.empty) return true;
  PartGrid grid;
  if (!BuildPartGrid(s.block, s.handle, &grid)) return false;
  return IsMergedBeyond(s.block->cells.data(), grid.At(s.first_row, s.first_column), grid.columns,
                        s.block->cell_count(), 3);
}

// False means that nothing was changed. Once the records have been touched the result is true,
// even when a text edit fails, and *error tells the difference.
bool MergeSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error) {
  *error = kOk;
  Selected s;
  PartGrid grid;
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr) || (range.cell_a == range.cell_b && range.block_a == range.block_b)) {
    return false;
  }
  if (!MergeRectangle(instance, &s, &grid) || !HostAllowsTableChange(window, instance)) return false;
  CTextBlock* block = s.block;
  const int owner = grid.At(s.first_row, s.first_column);
  // Taken before the edits: the text removed and inserted below lies at or behind the owner's
  // start, so the position still holds for the caret.
  const int32_t owner_start = PositionInDocument(instance, block, At(block, owner).first - 1);
  const int count = block->cell_count();
  // Geometry and flags first, from the old widths; the texts are gathered on the way.
  std::vector<std::vector<WCHAR>> texts;
  std::vector<int> marked;  // the cells that lose their end marks
  {
    std::vector<int32_t> own(static_cast<size_t>(s.last_column - s.first_column + 1));
    for (int c = s.first_column; c <= s.last_column; ++c) {
      // The column widths must be read before the flags are rewritten, because GetOwnColumnWidth
      // relies on the old merged-right flag.
      own[static_cast<size_t>(c - s.first_column)] =
          GetOwnColumnWidth(block->cells.data(), grid.At(s.first_row, c), grid.columns, count);
    }
    for (int r = s.first_row; r <= s.last_row; ++r) {
      for (int c = s.first_column; c <= s.last_column; ++c) {
        const int v = grid.At(r, c);
        CellRecord& cell = At(block, v);
        if (v != owner && !IsPlaceholder(cell)) {
          // Copies the text without its end mark: a cell at 11 to 15 gives four characters. A cell
          // with nothing but its mark adds no paragraph.
          if (cell.last > cell.first) {
            texts.emplace_back(block->chars() + cell.first - 1, block->chars() + cell.last - 1);
          }
          marked.push_back(v);
        }
        if (v != owner && (cell.merge_flags & kMergedRight) != 0) {
          // A covered cell that began a merge of its own still has the width of that whole merge
          // and gets its single column back.
          cell.width = GetOwnColumnWidth(block->cells.data(), v, grid.columns, count);
        }
        // For two rows and two columns: top left is merged right, top right covered from left,
        // bottom left merged right and covered from above, bottom right covered from both sides.
        cell.merge_flags = static_cast<uint16_t>((c < s.last_column ? kMergedRight : 0) |
                                                 (c > s.first_column ? kCoveredFromLeft : 0) |
                                                 (r > s.first_row ? kCoveredFromAbove : 0));
        if (r == s.first_row && c > s.first_column) {
          cell.width = own[static_cast<size_t>(c - s.first_column)];
          // The owner's width reaches to the right edge of the last column: x 0, last column at x
          // 200 with width 100, gives 300.
          if (c == s.last_column) At(block, owner).width = cell.x + cell.width - At(block, owner).x;
        }
      }
    }
  }
  // The covered cells give up their text and marks, last first, and become placeholders.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
    CellRecord& cell = At(block, *it);
    const int from = cell.first - 1;
    const int to = cell.last;
    const ErrorCode rc = InsertDeleteText(instance, block, to, from - to, nullptr, true, edit_flags::kKeepCells);
    if (rc != kOk) {
      *error = rc;
      return true;
    }
    CellRecord& placeholder = At(block, *it);
    // A placeholder has its last one below its first. A cell at 11 to 15 has from 10, loses five
    // characters and becomes first 11, last 10.
    placeholder.first = static_cast<uint16_t>(from + 1);
    placeholder.last = static_cast<uint16_t>(from);
  }
  // Each text becomes paragraphs of its own at the end of the owner.
  std::vector<WCHAR> joined;
  for (const std::vector<WCHAR>& t : texts) {
    // The separator goes before each text, so the owner's own end mark closes the last paragraph.
    // An owner with A and the texts B and C becomes A, B, C in three paragraphs.
    joined.push_back(10);
    joined.insert(joined.end(), t.begin(), t.end());
  }
  if (!joined.empty()) {
    const ErrorCode rc = InsertDeleteText(instance, block, At(block, owner).last - 1, static_cast<int>(joined.size()),
                                          joined.data(), true, 0);
    if (rc != kOk) {
      *error = rc;
      return true;
    }
  }
  TableInfo info{};
  // The record is read again for its current size.
  if (GetTableRecord(s.handle, &info)) (void)DeleteCoveredRows(block, s.handle, info.rows, info.columns);
  SetCaretAtPosition(window, instance, nullptr, owner_start);
  (void)RelayoutTable(window, instance, block, s.handle, nullptr, 1);
  return true;
}

// *error must be kOk on entry, because the row loop tests it and this method does not reset it.
// The result is true as soon as one cell was split, and the layout is then renewed even if a later
// split failed.
bool SplitSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error) {
  Selected s;
  if (!SelectedCells(instance, &s) || !HostAllowsTableChange(window, instance)) return false;
  PartGrid grid;
  if (!BuildPartGrid(s.block, s.handle, &grid)) return false;
  bool split = false;
  for (int r = s.first_row; r <= s.last_row && *error == kOk; ++r) {
    for (int c = s.first_column; c <= s.last_column; ++c) {
      const int index = grid.At(r, c);
      // Placeholders fail this test, so a merged area is split from its owner.
      if (!IsMergedBeyond(s.block->cells.data(), index, grid.columns, s.block->cell_count(), 3)) continue;
      if (!SplitMergedCell(instance, s.block, index, error)) break;
      split = true;
    }
  }
  if (split) {
    const int first = grid.At(s.first_row, s.first_column);
    SetCaretAtPosition(window, instance, nullptr, PositionInDocument(instance, s.block, At(s.block, first).first - 1));
    (void)RelayoutTable(window, instance, s.block, s.handle, nullptr, 1);
  }
  return split;
}

}  // namespace qd
