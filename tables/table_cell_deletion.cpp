// Deleting rows, columns and rectangles of cells, and whole tables.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/editor_instance.h"
#include "edit/deleting.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_positions.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/formula_links.h"
#include "tables/part_grid.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"
#include "tables/table_structure_parts.h"

namespace qd {
namespace {


// The rectangle of the selected cells within one part.
struct Rectangle {
  CTextBlock* block = nullptr;
  int16_t handle = 0;
  int first_row = 0, last_row = 0, first_column = 0, last_column = 0;
};

// Both ends in cells of one part of one block.
bool SelectedRectangle(const CEditorInstance* instance, Rectangle* r) {
  // Rows and columns are compared separately because the two ends can be opposite corners in
  // either direction: ends at row 4, column 1 and row 2, column 3 give rows 2 to 4, columns 1 to
  // 3.
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr) || range.block_a != range.block_b) return false;
  CellPosition a{};
  CellPosition b{};
  if (!GetCellPosition(range.block_a, range.cell_a, &a) || !GetCellPosition(range.block_b, range.cell_b, &b) ||
      a.table_handle != b.table_handle) {
    return false;
  }
  *r = Rectangle{range.block_a, a.table_handle, std::min(a.row, b.row), std::max(a.row, b.row),
                 std::min(a.column, b.column), std::max(a.column, b.column)};
  return true;
}

// Deletes by making the range the selection and clearing it, so the previous selection is lost.
// The low word of the result tells whether something was deleted and the high word carries an
// error code, which is how the callers below unpack it.
uint32_t ClearRange(HWND window, CEditorInstance* instance, CTextBlock* first, int from, CTextBlock* last, int to) {
  SelectionRange range{first, last, static_cast<uint16_t>(from), static_cast<uint16_t>(to), 0, 0};
  (void)RestoreSelection(instance, &range);
  return ClearSelectionOrChar(window, instance, delete_flags::kCellPiecesAsText);
}

// The caret at the first character of the part's cell.
void PlaceCaretInCell(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle, int row, int column) {
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid)) return;
  // The column is clamped because a caller may name one that the part no longer has after a
  // deletion. Cell numbers are 1-based, and 0 means there is no cell at that place, in which case
  // the caret stays put.
  const int index = grid.At(row, std::clamp(column, 1, grid.columns));
  if (index == 0) return;
  SetCaretAtPosition(window, instance, nullptr,
                     PositionInDocument(instance, block, block->cells[static_cast<uint32_t>(index - 1)].first - 1));
}

}  // namespace

uint32_t DeleteWholeTable(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle) {
  SelectionRange range{};
  if (!GetTableRange(block, handle, &range)) return 0;
  return ClearRange(window, instance, range.block_a, range.offset_a, range.block_b, range.offset_b);
}

// Removes columns first..last from every row of one part, records and text, and closes the gap by
// moving the cells to the right. Merges reaching across the edges of these columns must be split
// beforehand, as both callers do; no relayout happens here, so they also have to do that
// afterwards.
ErrorCode DeleteColumnsInPart(CEditorInstance* instance, CTextBlock* block, int16_t handle, int first, int last) {
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid)) return kNoTableCell;
  const int columns = grid.columns;
  const int removed_columns = last - first + 1;
  // Last row first: nothing before the row being changed moves.
  for (int r = grid.rows; r >= 1; --r) {
    CellRecord* cells = block->cells.data();
    const int count = block->cell_count();
    const int b = grid.At(r, first);
    const int c = grid.At(r, last);
    // Cells of nested tables follow the cell that holds them in the array, so the end of the run
    // is pushed past them; otherwise their records would outlive the deleted cell.
    const int c_end = c + CountNestedCells(cells, c, count);
    const int row_last = grid.At(r, columns);
    const int row_end = row_last + CountNestedCells(cells, row_last, count);
    // The width is measured from the left edge of the first removed cell to the right edge of the
    // last. With four columns 1000 wide starting at 0, removing 2 and 3 gives 2000 + 1000 - 1000 =
    // 2000, and column 4 moves from 3000 to 1000, together with its nested cells.
    const int32_t width = cells[c - 1].x + cells[c - 1].width - cells[b - 1].x;
    for (int i = c_end + 1; i <= row_end; ++i) cells[i - 1].x -= width;
    // The text range has to be read before the records are deleted, since these two cells are gone
    // afterwards. Character positions in a cell are 1-based and inclusive, so first 11 and last 20
    // become offsets 10 to 20.
    const int from = cells[b - 1].first - 1;
    const int to = cells[c - 1].last;
    (void)DeleteCellRecords(block, b, c_end);
    if (to > from) {
      // A negative count deletes backwards from the given offset: from 10 and to 20 remove ten
      // characters before offset 20.
      const ErrorCode rc = InsertDeleteText(instance, block, to, from - to, nullptr, true, 0);
      if (rc != kOk) return rc;
    }
  }
  TableInfo info{};
  if (GetTableRecord(handle, &info)) {
    info.rows = static_cast<uint16_t>(grid.rows);
    info.columns = static_cast<uint16_t>(columns - removed_columns);
    (void)SetTableRecord(handle, info);
  }
  return kOk;
}

uint32_t DeleteSelectedRows(HWND window, CEditorInstance* instance) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr)) return 0;
  CellPosition a{};
  CellPosition b{};
  if (!GetCellPosition(range.block_a, range.cell_a, &a) || !GetCellPosition(range.block_b, range.cell_b, &b)) return 0;
  CTextBlock* first_block = range.block_a;
  CTextBlock* last_block = range.block_b;
  int first_row = a.row;
  int last_row = b.row;
  // Row numbers are only comparable within one part's block; when the selection spans blocks, each
  // row counts within its own part and must not be swapped.
  if (first_block == last_block && first_row > last_row) std::swap(first_row, last_row);
  TableReferenceChange change;
  if ((instance->style_options & kStyleHasFormulaCells) != 0) {
    // Part rows are converted to table rows while the rows still exist, because formula references
    // are adjusted by table row after the deletion. Table rows 12 to 14 give a first row of 12 and
    // 14 - 12 + 1 = 3 deleted rows.
    change.first_row = PartRowToTableRow(first_block, a.table_handle, first_row);
    change.rows_deleted = PartRowToTableRow(last_block, b.table_handle, last_row) - change.first_row + 1;
  }
  // A merge running down out of the deleted rows is split first: its cells below keep text.
  ErrorCode status = kOk;
  // Only the last block can have a merge running on below the deletion. If the selection began in
  // an earlier block, the deleted rows of this part start at its row 1.
  if (SplitMergesLeavingRows(instance, last_block, b.table_handle, first_block == last_block ? first_row : 1,
                             last_row, &status)) {
    (void)RelayoutTable(window, instance, last_block, b.table_handle, nullptr, 1);
  }
  // A split that found too little width does not stop the deletion; any other error is returned in
  // the high word with a zero low word, meaning nothing was deleted.
  if (status != kOk && status != kSplitTooNarrow) return uint32_t{status} << 16;
  PartGrid first_grid;
  PartGrid last_grid;
  // The grids are built only now, because the split and relayout above may have changed the cells
  // they describe.
  if (!BuildPartGrid(first_block, a.table_handle, &first_grid) || !BuildPartGrid(last_block, b.table_handle, &last_grid)) {
    return 0;
  }
  const int from = first_block->cells[static_cast<uint32_t>(first_grid.At(first_row, 1) - 1)].first - 1;
  const int to = last_block->cells[static_cast<uint32_t>(last_grid.At(last_row, last_grid.columns) - 1)].last;
  const uint32_t result = ClearRange(window, instance, first_block, from, last_block, to);
  // The count stays 0 when the document has no formula cells, so the links are rebuilt only where
  // there can be some.
  if (change.rows_deleted != 0) {
    SelectionRange around{};
    (void)GetOrderedSelection(instance, &around, 0);
    RebuildFormulaLinks(instance, &around, true, &change);
  }
  return result;
}

bool DeleteSelectedColumns(HWND window, CEditorInstance* instance, ErrorCode* error) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr)) return false;
  CellPosition a{};
  CellPosition b{};
  if (!GetCellPosition(range.block_a, range.cell_a, &a) || !GetCellPosition(range.block_b, range.cell_b, &b)) {
    return false;
  }
  const int first = std::min(a.column, b.column);
  const int last = std::max(a.column, b.column);
  CTextBlock* block = range.block_a;
  int16_t handle = a.table_handle;
  // Removing every column would leave rows without cells, so the whole table is deleted instead.
  if (first == 1 && last == a.columns) {
    if (!HostAllowsTableChange(window, instance)) return false;
    const uint32_t result = DeleteWholeTable(window, instance, block, handle);
    *error = static_cast<ErrorCode>(result >> 16);
    return (result & 0xFFFF) != 0;
  }
  if (!HostAllowsTableChange(window, instance)) return false;
  // Starting at the first part makes the deletion cover the table's full height, not just the part
  // holding the selection. Consecutive parts lie in consecutive blocks, which is why the walk
  // below steps one block for each part.
  GoToFirstPart(&block, &handle);
  // The parts are listed first: a part with fewer columns no longer chains to the next.
  std::vector<std::pair<CTextBlock*, int16_t>> parts;
  for (CTextBlock* b_at = block; handle != 0; b_at = b_at->next) {
    parts.emplace_back(b_at, handle);
    handle = NextPartOfTable(b_at, handle);
  }
  for (const auto& [part_block, part] : parts) {
    PartGrid grid;
    if (!BuildPartGrid(part_block, part, &grid)) {
      *error = kNoTableCell;
      return false;
    }
    ErrorCode status = kOk;
    (void)SplitHorizontalMerges(instance, part_block, part, 1, grid.rows, first, last, &status);
    if (status != kOk) {
      *error = status;
      return false;
    }
    const ErrorCode rc = DeleteColumnsInPart(instance, part_block, part, first, last);
    if (rc != kOk) {
      *error = rc;
      return false;
    }
  }
  TableReferenceChange change;
  change.first_column = static_cast<int16_t>(first);
  change.columns_deleted = static_cast<int16_t>(last - first + 1);
  // After the deletion, column number first holds what used to follow the removed columns. If they
  // were the rightmost, there is no such column and the caret goes to the one before: deleting 4
  // to 5 of 5 ends in column 3, deleting 2 to 3 ends in column 2, formerly column 4.
  PlaceCaretInCell(window, instance, parts[0].first, parts[0].second, 1, last == a.columns ? first - 1 : first);
  (void)RelayoutTable(window, instance, parts[0].first, parts[0].second, &change, 1);
  return true;
}

// Deletes a rectangle by isolating its rows as a separate part and removing the columns there, so
// the rows above and below keep all their cells. Full-width rectangles are handled as a row
// deletion.
bool DeleteSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error) {
  Rectangle r;
  if (!SelectedRectangle(instance, &r)) return false;
  PartGrid grid;
  if (!BuildPartGrid(r.block, r.handle, &grid)) return false;
  if (r.first_column == 1 && r.last_column == grid.columns) {
    const uint32_t result = DeleteSelectedRows(window, instance);
    *error = static_cast<ErrorCode>(result >> 16);
    return (result & 0xFFFF) != 0;
  }
  if (!HostAllowsTableChange(window, instance)) return false;
  ErrorCode status = kOk;
  const bool split = SplitHorizontalMerges(instance, r.block, r.handle, r.first_row, r.last_row, r.first_column,
                                           r.last_column, &status);
  if (status != kOk) {
    // Even when the split fails part of the way, cells it already changed need laying out again
    // before the error is returned.
    if (split) (void)RelayoutTable(window, instance, r.block, r.handle, nullptr, 1);
    *error = status;
    return false;
  }
  // The selected rows become a part of their own.
  const int first_cell = grid.At(r.first_row, 1);
  if (r.last_row < grid.rows) (void)SplitTablePart(r.block, grid.At(r.last_row + 1, 1));
  if (r.first_row > 1) (void)SplitTablePart(r.block, first_cell);
  // The handles are read back from the cells because the cuts may have renumbered them. This must
  // happen before the columns go, since the grid's cell numbers stop matching the array once
  // records are deleted.
  const int16_t part = r.block->cells[static_cast<uint32_t>(first_cell - 1)].table_handle;
  const int16_t above = r.first_row > 1 ? r.handle : 0;
  const int16_t below =
      r.last_row < grid.rows ? r.block->cells[static_cast<uint32_t>(grid.At(r.last_row + 1, 1) - 1)].table_handle : 0;
  const ErrorCode rc = DeleteColumnsInPart(instance, r.block, part, r.first_column, r.last_column);
  if (rc != kOk) {
    *error = rc;
    return false;
  }
  // The isolated part counts its rows from 1, so the former first selected row is now row 1.
  PlaceCaretInCell(window, instance, r.block, part, 1,
                   r.last_column == grid.columns ? r.first_column - 1 : r.first_column);
  // The rows around were parts of the same table and are tables of their own now.
  for (const int16_t neighbour : {above, below}) {
    if (neighbour != 0) (void)RelayoutTable(window, instance, r.block, neighbour, nullptr, 0);
  }
  (void)RelayoutTable(window, instance, r.block, part, nullptr, 1);
  return true;
}

}  // namespace qd
