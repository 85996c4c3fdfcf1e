// The row services layout calls: where rows start and end in the text.
#include "tables/table_rows.h"

#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_store.h"

namespace qd {

int GetRowStartPosWithMerges(const CTextBlock* block, int offset) {
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  const int inner = FindCellAtPos(offset, cells, count);
  if (inner == 0) return offset;
  const int outer = FindOutermostCell(cells, inner);
  TableInfo info{};
  if (!GetTableRecord(cells[outer - 1].table_handle, &info) || info.columns == 0) return offset;
  const int ordinal = GetCellOrdinal(outer, cells);
  // Ordinals are 1-based, so with 3 columns cell 8 steps back (8 - 1) % 3 = 1 cell, to cell 7, the
  // first of its row.
  int start = PrevCellOfTable(cells, outer, (ordinal - 1) % info.columns);
  if (start == 0) return offset;
  const int row_first = start;
  int remembered = 0;
  int i = row_first;
  for (int column = 1; column <= info.columns && i != 0; ++column, i = NextCellOfTable(cells, i, 1, count)) {
    const uint16_t flags = cells[i - 1].merge_flags;
    // Only cells merged with a row above can move the start up; those also covered from the left
    // are passed over.
    if ((flags & kCoveredFromLeft) != 0 || (flags & kCoveredFromAbove) == 0) continue;
    int c = column;
    const int owner = FindMergeOriginCell(cells, i, info.columns, &c, nullptr);
    if (owner < start) {
      start = owner;
      remembered = c;
    }
  }
  // The column went into the lookup as the current one and came back as the origin's, so column 3
  // steps back 2 cells to the first cell of that row.
  if (remembered > 1) start = PrevCellOfTable(cells, start, remembered - 1);
  return start != 0 ? cells[start - 1].first - 1 : offset;
}

int GetRowEndPos(const CTextBlock* block, int offset) { return GetRowEndPos(block, offset, false); }

}  // namespace qd
