/*
 * Collects the array indexes of a table part's cells in walking order and accepts the grid only
 * when their number equals rows times columns.
 */
#include "tables/part_grid.h"

#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_store.h"

namespace qd {

bool BuildPartGrid(const CTextBlock* block, int16_t handle, PartGrid* grid) {
  TableInfo info{};
  if (!GetTableRecord(handle, &info) || info.columns == 0) return false;
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  grid->rows = info.rows;
  grid->columns = info.columns;
  grid->cells.clear();
  grid->cells.reserve(static_cast<size_t>(info.rows) * info.columns);
  for (int i = FindFirstCellOfHandle(cells, handle, count); i != 0; i = NextCellOfTable(cells, i, 1, count)) {
    grid->cells.push_back(i);
  }
  // After false the vector may be short, so PartGrid::At must not be used then.
  return grid->cells.size() == static_cast<size_t>(info.rows) * info.columns;
}

}  // namespace qd
