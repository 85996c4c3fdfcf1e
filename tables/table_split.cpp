// Splitting a table in two at a row by putting a character (a paragraph mark, or a page or
// column break) between two rows.
#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/part_grid.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourExtentsChanged = 0x400;

// Splits the merges that run down into the row from the rows above.
void SplitMergesIntoRow(CEditorInstance* instance, CTextBlock* block, const PartGrid& grid, int row) {
  for (int c = 1; c <= grid.columns; ++c) {
    const CellRecord* cells = block->cells.data();
    const int index = grid.At(row, c);
    if ((cells[index - 1].merge_flags & kCoveredFromAbove) == 0) continue;
    int column = c;
    int origin_row = row;
    const int origin = FindMergeOriginCell(cells, index, grid.columns, &column, &origin_row);
    ErrorCode status = kOk;
    if (!SplitMergedCell(instance, block, origin, &status)) return;
  }
}

}  // namespace

uint32_t SplitTableAtRow(HWND window, CEditorInstance* instance, int side, WCHAR character, int caret_advance) {
  // Outside a cell nothing happens, and the answer is 1 all the same.
  if (!IsSelectionEmpty(instance)) return 1;
  CTextBlock* block = instance->caret.block;
  const int caret_cell = GetCellAtPos(instance->caret.offset, block);
  CellPosition at{};
  if (caret_cell == 0 || !GetCellPosition(block, caret_cell, &at)) return 1;
  PartGrid grid;
  if (!BuildPartGrid(block, at.table_handle, &grid)) return 1;
  const int split_row = side == 1 ? at.row : at.row + 1;
  int offset = 0;   // 0-based insertion offset
  int moved = 0;    // the first record whose start moves over the character; 0 none
  int shared = 0;   // the table's last cell when it shares its end mark with enclosing cells
  if (split_row <= grid.rows) {
    SplitMergesIntoRow(instance, block, grid, split_row);
    const int first = grid.At(split_row, 1);
    if (split_row > 1) (void)SplitTablePart(block, first);
    offset = block->cells[static_cast<uint32_t>(first - 1)].first - 1;
    moved = first;
  } else {
    const int last = grid.At(grid.rows, grid.columns);
    offset = block->cells[static_cast<uint32_t>(last - 1)].last;
    const int parent = FindParentCell(block->cells.data(), last);
    if (parent != 0 && block->cells[static_cast<uint32_t>(parent - 1)].last == offset) {
      // The table ends its enclosing cell: the character goes before the shared mark, which
      // stays the enclosing cell's own.
      shared = last;
      --offset;
    } else {
      const int following = FindFollowingTable(block->cells.data(), last, block->cell_count());
      if (following != 0 && block->cells[static_cast<uint32_t>(following - 1)].first == offset + 1) moved = following;
    }
  }
  const ErrorCode rc = InsertDeleteText(instance, block, offset, 1, &character, true, edit_flags::kTrackedUserEdit);
  if (rc != kOk) return uint32_t{rc} << 16;
  if (moved != 0) {
    // The cells that began at the insertion point begin after the character now.
    for (int i = moved; i <= block->cell_count(); ++i) {
      CellRecord& cell = block->cells[static_cast<uint32_t>(i - 1)];
      if (IsPlaceholder(cell) ? cell.last != offset : cell.first != offset + 1) break;
      cell.first = static_cast<uint16_t>(offset + 2);
      if (IsPlaceholder(cell)) cell.last = static_cast<uint16_t>(offset + 1);
    }
  }
  // The table's cells that held the shared mark end at the new character.
  if (shared != 0) ShiftCellEnd(block->cells.data(), shared, 1, block->cell_count(), 0);
  instance->behaviour_options |= kBehaviourExtentsChanged;
  const int caret = offset + (shared != 0 ? 1 : 0) + caret_advance;
  SetCaretAtPosition(window, instance, nullptr, PositionInDocument(instance, block, caret));
  (void)RelayoutTable(window, instance, block, at.table_handle, nullptr, 0);
  const int16_t later = block->cells[static_cast<uint32_t>(grid.At(grid.rows, 1) - 1)].table_handle;
  if (later != at.table_handle) (void)RelayoutTable(window, instance, block, later, nullptr, 0);
  return 1;
}

}  // namespace qd
