// Inserting rows above or below the caret's row: one new end mark per uncovered cell of the
// row and new row, a placeholder for each covered one, in the formats of the caret's row.
#include <vector>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "qd34.h"
#include "store/char_runs.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/part_grid.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBelowFlags = 0x38000000;
constexpr uint32_t kAboveFlags = 0x18000000;
constexpr int kMaxCells = 65536;

bool Covered(const CellDescription& d) { return (d.merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0; }

}  // namespace

uint32_t InsertTableRows(HWND window, CEditorInstance* instance, int side, int count) {
  if (count <= 0 || !IsSelectionEmpty(instance)) return 0;
  CTextBlock* block = instance->caret.block;
  const int caret_cell = GetCellAtPos(instance->caret.offset, block);
  if (caret_cell == 0) return 0;
  CellPosition at{};
  if (!GetCellPosition(block, caret_cell, &at)) return 0;
  const int16_t handle = at.table_handle;
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid)) return 0;
  const int columns = grid.columns;
  const int row = at.row;
  // The row's descriptions, covered cells included.
  std::vector<CellDescription> row_cells(static_cast<size_t>(columns));
  int uncovered = 0;
  for (int c = 1; c <= columns; ++c) {
    if (!GetCellDescription(block, grid.At(row, c), 0, &row_cells[static_cast<size_t>(c - 1)], 0)) {
      return uint32_t{kRowDescription} << 16;
    }
    if (!Covered(row_cells[static_cast<size_t>(c - 1)])) ++uncovered;
  }
  if (uncovered == 0) return 0;
  // Neither the 16-bit positions of the block nor the part's cell count may wrap.
  const int marks = uncovered * count;
  if (block->length + marks > static_cast<int>(kMaxBlockLength) || (grid.rows + count) * columns >= kMaxCells) {
    return uint32_t{QDERR_TABLE_TOO_LARGE} << 16;
  }
  const std::vector<WCHAR> text(static_cast<size_t>(marks), WCHAR{10});
  const bool below = side == 2;
  const int depth = GetCellNestingDepth(grid.At(row, 1), block->cells.data());
  int mark = 0;   // the 1-based position of the last end mark handed out
  int place = 0;  // where the first new record goes
  int changed_from = 0;
  int changed_to = 0;
  if (below) {
    int last = columns;
    while (last > 1 && Covered(row_cells[static_cast<size_t>(last - 1)])) --last;
    const int owner = grid.At(row, last);
    const int p = block->cells[static_cast<uint32_t>(owner - 1)].last - 1;
    const ErrorCode rc = InsertDeleteText(instance, block, p, marks, text.data(), true, kBelowFlags);
    if (rc != kOk) return uint32_t{rc} << 16;
    // The cell ends at the first new mark; the placeholders after it follow that mark.
    for (int c = last; c <= columns; ++c) {
      CellRecord& cell = block->cells[static_cast<uint32_t>(grid.At(row, c) - 1)];
      cell.last = static_cast<uint16_t>(p + 1);
      if (c > last) cell.first = static_cast<uint16_t>(p + 2);
    }
    mark = p + 1;
    changed_from = block->cells[static_cast<uint32_t>(grid.At(row, 1) - 1)].first - 1;
    changed_to = p + marks + 1;
    const int row_last = grid.At(row, columns);
    place = row_last + CountNestedCells(block->cells.data(), row_last, block->cell_count()) + 1;
  } else {
    int first = 1;
    while (first < columns && Covered(row_cells[static_cast<size_t>(first - 1)])) ++first;
    const int owner = grid.At(row, first);
    const int p = block->cells[static_cast<uint32_t>(owner - 1)].first - 1;
    const ErrorCode rc = InsertDeleteText(instance, block, p, marks, text.data(), true, kAboveFlags);
    if (rc != kOk) return uint32_t{rc} << 16;
    // The new marks precede the row: its first cell and the placeholders before it move past.
    for (int c = 1; c <= first; ++c) {
      CellRecord& cell = block->cells[static_cast<uint32_t>(grid.At(row, c) - 1)];
      cell.first = static_cast<uint16_t>(p + marks + 1);
      if (c < first) cell.last = static_cast<uint16_t>(p + marks);
    }
    mark = p;
    place = grid.At(row, 1);
    changed_from = p;
    changed_to = block->cells[static_cast<uint32_t>(grid.At(row, columns) - 1)].last;
  }
  const int first_changed_row = PartRowToTableRow(block, handle, below ? row + 1 : row);
  int first_new_cell = 0;
  for (int n = 0; n < count; ++n) {
    for (int c = 1; c <= columns; ++c) {
      const CellDescription& d = row_cells[static_cast<size_t>(c - 1)];
      int first = 0;
      int last = 0;
      if (Covered(d)) {
        last = mark;
        first = mark + 1;
      } else {
        first = last = ++mark;
      }
      int index = place;
      const ErrorCode rc =
          InsertCellRecord(block, first, last, 0, handle, d, depth, false, nullptr, nullptr, nullptr, &index);
      if (rc != kOk) return uint32_t{rc} << 16;
      if (first_new_cell == 0 && !Covered(d)) first_new_cell = place;
      ++place;
    }
  }
  MergeEqualRuns(block);
  TableInfo info{};
  (void)GetTableRecord(handle, &info);
  info.rows = static_cast<uint16_t>(info.rows + count);
  (void)SetTableRecord(handle, info);
  TableReferenceChange change;
  change.first_row = first_changed_row;
  change.rows_inserted = count;
  const int caret_at = block->cells[static_cast<uint32_t>(first_new_cell - 1)].last - 1;
  // The changed rows: the caret's row and the new ones, which lie between changed_from and
  // changed_to (0-based offsets) whichever side they went.
  const int result = RelayoutTableRows(window, instance, block, handle, &change, 1, changed_from, changed_to);
  SetCaretAtPosition(window, instance, nullptr, PositionInDocument(instance, block, caret_at));
  return static_cast<uint32_t>(result);
}

}  // namespace qd
