// Row extents and row end lines (see row_extent.h).
#include "tables/row_extent.h"

#include <algorithm>
#include <climits>

#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_store.h"

namespace qd {
int32_t LineHolding(const CTextBlock* block, int offset, int32_t limit) {
  int32_t lo = 1;
  int32_t hi = std::min(limit, block->line_count);
  int32_t found = 0;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (block->Line(static_cast<uint32_t>(mid)).first_char <= offset) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

namespace {

// A top still at INT32_MAX means no line was measured. lowest stays null until a line in the
// wanted column is found, and bottom belongs to that line.
struct Extent {
  int32_t top = INT32_MAX;
  int32_t bottom = INT32_MIN;
  const LineEntry* lowest = nullptr;
};

// Widens the extent by the lines of one cell's text; false when it has none.
bool MeasureCell(const CTextBlock* block, const CellRecord& cell, int32_t column, Extent* extent) {
  // A placeholder has no text to measure and must not make the whole row fail.
  if (IsPlaceholder(cell)) return true;
  const int32_t first = LineHolding(block, cell.first - 1, block->line_count);
  const int32_t last = LineHolding(block, cell.last - 1, block->line_count);
  if (first == 0 || last < first) return false;
  const LineEntry& high = block->Line(static_cast<uint32_t>(FindHighestLine(block, first, last)));
  // The column is not passed to this search, so it limits only the bottom.
  const int32_t high_top = high.top;
  extent->top = std::min(extent->top, high_top);
  const int32_t placed = FindLastPlacedLine(block, first, last, column, 1);
  if (placed == 0) return true;  // no line of the cell in that column
  const LineEntry& low = block->Line(static_cast<uint32_t>(placed));
  const LineEntry* held = extent->lowest;
  const int32_t low_bottom = low.top + low.height;
  // Page decides first, then column, then the bottom edge: a line on page 3 ending at 200 replaces
  // one on page 2 ending at 900.
  const bool later = held == nullptr || low.page > held->page || (low.page == held->page && low.column > held->column) ||
                     (low.page == held->page && low.column == held->column && low_bottom > extent->bottom);
  if (later) {
    extent->lowest = &low;
    extent->bottom = low_bottom;
  }
  return true;
}

// The cell whose text stands for the cell: the owner of the vertical merge it ends.
int TextCell(const CellRecord* cells, int index, int columns) {
  // A cell covered from the left keeps its own index, even when it is also covered from above.
  if ((cells[index - 1].merge_flags & kCoveredFromAbove) == 0 || (cells[index - 1].merge_flags & kCoveredFromLeft)) {
    return index;
  }
  int column = 1;
  int row = 1;
  return FindMergeOriginCell(cells, index, columns, &column, &row);
}

}  // namespace

bool GetRowContentExtent(const CTextBlock* block, int index, bool whole_row, int32_t column, int32_t* top,
                         int32_t* bottom) {
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  if (index < 1 || index > count) return false;
  TableInfo info{};
  if (!GetTableRecord(cells[index - 1].table_handle, &info) || info.columns == 0) return false;
  const int columns = info.columns;
  Extent extent;
  bool found = true;
  if (!whole_row) {
    found = MeasureCell(block, cells[TextCell(cells, index, columns) - 1], column, &extent);
  } else {
    int cell_column = 0;
    int row = 0;
    (void)GetCellRowColumn(cells, index, &info, &cell_column, &row);
    // In a table of 4 columns, a merge from row 2 to row 3 met at column 3 steps 4 cells on and
    // then 2 back, to column 1 of row 3.
    const int end_row = MergeEndRow(cells, index, row, info.rows, columns, count);
    // The first cell of the row where the merge ends, then each cell of that row.
    int at = NextCellOfTable(cells, index, (end_row - row) * columns, count);
    if (end_row == row) at = index;
    if (at != 0) at = PrevCellOfTable(cells, at, cell_column - 1);
    for (int k = 0; k < columns && at != 0 && found; ++k) {
      found = MeasureCell(block, cells[TextCell(cells, at, columns) - 1], column, &extent);
      at = k + 1 < columns ? NextCellOfTable(cells, at, 1, count) : 0;
    }
  }
  // Line positions are relative to the block, hence the added SettledTop. An output with nothing
  // measured keeps the caller's value; bottom can do so even when true is returned, so set it
  // beforehand.
  if (extent.top != INT32_MAX) *top = SettledTop(block) + extent.top;
  if (extent.lowest != nullptr) *bottom = SettledTop(block) + extent.bottom;
  return found && extent.top != INT32_MAX;
}

int32_t FindRowEndLine(const CTextBlock* block, int32_t line) {
  if (line < 1 || line > block->line_count || block->cells.empty()) return line;
  const int offset = block->Line(static_cast<uint32_t>(line)).first_char;
  const int end = GetRowEndPos(block, offset, false);
  if (end == offset) return line;
  // Looks up the last character before the row's end position; the maximum below keeps the result
  // from lying above the given line.
  const int32_t holder = LineHolding(block, end - 1, block->line_count);
  return std::max(holder, line);
}

}  // namespace qd
