// Inserted table data can start inside a vertical merge: its first row then holds cells
// covered from above with nothing above them. They become cells of their own again.
#include "core/editor_instance.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/cell_record.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {

int FixFirstRowMergeFlags(CEditorInstance* instance, CTextBlock* block) {
  int restored = 0;
  for (int i = 1; i <= block->cell_count(); ++i) {
    CellRecord* cells = block->cells.data();
    if ((cells[i - 1].merge_flags & kCoveredFromAbove) == 0) continue;
    TableInfo info{};
    int column = 0;
    int row = 0;
    if (!GetCellRowColumn(cells, i, &info, &column, &row) || row != 1) continue;
    CellRecord& cell = cells[i - 1];
    if ((cell.merge_flags & kCoveredFromLeft) != 0) {
      cell.merge_flags &= static_cast<uint16_t>(~kCoveredFromAbove);
      continue;
    }
    // The first column has no cell on its left to take a mark from; it stays as it is.
    if (column == 1) continue;
    if (IsPlaceholder(cell)) {
      if (RestoreCellEndMark(instance, block, i) != kOk) break;
      ++restored;
    }
    CellRecord& owner = block->cells[static_cast<uint32_t>(i - 1)];
    owner.merge_flags &= static_cast<uint16_t>(~kCoveredFromAbove);
    if ((owner.merge_flags & kMergedRight) == 0) continue;
    // It owns the rest of its horizontal run: through the first cell that ends it.
    for (int j = i + 1; j <= block->cell_count(); ++j) {
      const CellRecord& next = block->cells[static_cast<uint32_t>(j - 1)];
      if (next.table_handle != owner.table_handle) break;
      owner.width += next.width;
      if ((next.merge_flags & kMergedRight) == 0) break;
    }
  }
  return restored;
}

}  // namespace qd
