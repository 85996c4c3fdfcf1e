/*
 * Answers questions about a block's cell array by scanning it: which cell holds a position, which
 * cell lies some places on, which cell encloses another and how far a merge reaches. Rows and
 * columns are derived from a cell's ordinal among the records with its table handle. Records of
 * nested tables lie between those of the outer part, so steps count cells of the same handle, and
 * going on by the number of columns means one row down. Nesting is found from record order and end
 * positions. Indexes are 1-based, 0 means none, and nothing here changes a cell.
 */
#include "tables/cell_navigation.h"

#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/table_store.h"

namespace qd {
namespace {

const CellRecord& At(const CellRecord* cells, int index) { return cells[index - 1]; }

// The offset is 0-based while first and last are 1-based and inclusive: a cell at 5 to 9 contains
// offsets 4 to 8. A record whose last is below its first contains nothing.
bool Contains(const CellRecord& cell, int offset) { return cell.first <= offset + 1 && offset + 1 <= cell.last; }

int Count(const CTextBlock* block) { return static_cast<int>(block->cells.size()); }

// The result 0 for an unreadable part makes the two row helpers below fall back to the cell
// itself.
int ColumnsOf(int16_t handle) {
  TableInfo info{};
  return GetTableRecord(handle, &info) ? info.columns : 0;
}

// The first cell of the row of a cell with ordinal o in a part of c columns.
int RowFirstCell(const CellRecord* cells, int index, int columns) {
  const int ordinal = GetCellOrdinal(index, cells);
  // Here the column is 0-based and so equals the steps back: ordinal 7 in 4 columns gives 2 steps,
  // to ordinal 5.
  const int column = columns > 0 ? (ordinal - 1) % columns : 0;
  return PrevCellOfTable(cells, index, column);
}

int RowLastCell(const CellRecord* cells, int index, int columns, int count) {
  const int ordinal = GetCellOrdinal(index, cells);
  const int column = columns > 0 ? (ordinal - 1) % columns + 1 : 1;
  const int last = NextCellOfTable(cells, index, columns - column, count);
  // The second choice applies when the array ends before the row is complete.
  return last != 0 ? last : LastCellOfTableInRange(cells, index, count);
}

}  // namespace

// A nested cell's record follows that of the cell around it, so the last match is the innermost.
// The loop may stop early because first does not decrease along the array.
int FindCellAtPos(int offset, const CellRecord* cells, int count) {
  int found = 0;
  for (int i = 1; i <= count && cells[i - 1].first <= offset + 1; ++i) {
    if (Contains(cells[i - 1], offset)) found = i;
  }
  return found;
}

int GetCellAtPos(int offset, const CTextBlock* block) { return FindCellAtPos(offset, block->cells.data(), Count(block)); }

// Looks at the character before the offset: for a cell at 5 to 9, offset 9 still matches, while
// FindCellAtPos would look at position 10.
int FindCellBeforePos(int offset, const CellRecord* cells, int count) {
  int found = 0;
  for (int i = 1; i <= count && cells[i - 1].first <= offset; ++i) {
    if (cells[i - 1].last >= offset) found = i;
  }
  return found;
}

// The cell must start strictly behind the offset; one that starts right at it is passed over.
int FindFirstCellAfterPos(int offset, const CellRecord* cells, int count) {
  for (int i = 1; i <= count; ++i) {
    if (cells[i - 1].first - 1 > offset) return i;
  }
  return 0;
}

// Matches cells of the given handle alone, so a position inside a nested table gives the column of
// the outer cell when the outer handle is passed.
int GetColumnAtPos(int offset, const CellRecord* cells, int count, int16_t handle, int columns) {
  int found = 0;
  for (int i = 1; i <= count && cells[i - 1].first <= offset + 1; ++i) {
    if (cells[i - 1].table_handle == handle && Contains(cells[i - 1], offset)) found = i;
  }
  if (found == 0 || columns <= 0) return 0;
  const int column = GetCellOrdinal(found, cells) % columns;
  // The last column leaves remainder 0: ordinal 8 in 4 columns is column 4.
  return column == 0 ? columns : column;
}

int16_t GetTableHandleAtPos(const CTextBlock* block, int offset, int mode) {
  const CellRecord* cells = block->cells.data();
  const int index = FindCellAtPos(offset, cells, Count(block));
  if (index == 0) return 0;
  const CellRecord& cell = At(cells, index);
  // In mode 2, the very start of a cell does not count as inside when the record before it has
  // another handle or does not exist.
  if (mode == 2 && cell.first == offset + 1 && (index == 1 || At(cells, index - 1).table_handle != cell.table_handle)) {
    return 0;
  }
  return cell.table_handle;
}

// Packs the last cell into the high 16 bits and the first into the low 16, so first 2 and last 5
// give 0x50002. Cells lying wholly within the range count, and a placeholder cannot be the first.
uint32_t FindCellsInRange(const CellRecord* cells, int start, int end, int count) {
  int first = 0;
  int last = 0;
  for (int i = 1; i <= count; ++i) {
    const CellRecord& c = At(cells, i);
    if (c.first < start || c.last > end) continue;
    if (first == 0 && !IsPlaceholder(c)) first = i;
    last = i;
  }
  // No whole cell lies in the range, so the cell at start stands for both ends, or 0 if there is
  // none.
  if (first == 0 || last == 0) {
    const int inner = FindCellAtPos(start, cells, count);
    return (static_cast<uint32_t>(inner) << 16) | static_cast<uint32_t>(inner);
  }
  if (first != last) {
    const int depth = GetCellNestingDepth(first, cells);
    while (last > 1 && GetCellNestingDepth(last, cells) < depth) --last;
    // Both ends must be on one level. If last is nested deeper than first, it is replaced by its
    // ancestor at first's depth.
    for (int d = GetCellNestingDepth(last, cells); d > depth && last != 0; --d) last = FindParentCell(cells, last);
  }
  return (static_cast<uint32_t>(last) << 16) | static_cast<uint32_t>(first);
}

// Nested records on the way are skipped without being counted. With n 0 the cell itself is
// returned, which the row and merge arithmetic relies on; running past count gives 0.
int NextCellOfTable(const CellRecord* cells, int index, int n, int count) {
  if (index < 1 || index > count) return 0;
  const int16_t handle = At(cells, index).table_handle;
  int i = index;
  while (n > 0) {
    ++i;
    if (i > count) return 0;
    if (At(cells, i).table_handle == handle) --n;
  }
  return i;
}

int BlockNextCellOfTable(const CTextBlock* block, int index, int n) {
  return NextCellOfTable(block->cells.data(), index, n, Count(block));
}

// The counterpart going backwards; it returns 0 when the part has fewer than n cells before this
// one.
int PrevCellOfTable(const CellRecord* cells, int index, int n) {
  if (index < 1) return 0;
  const int16_t handle = At(cells, index).table_handle;
  int i = index;
  while (n > 0) {
    --i;
    if (i < 1) return 0;
    if (At(cells, i).table_handle == handle) --n;
  }
  return i;
}

int FindFirstCellOfHandle(const CellRecord* cells, int16_t handle, int count) {
  for (int i = 1; i <= count; ++i) {
    if (At(cells, i).table_handle == handle) return i;
  }
  return 0;
}

int FindNthCellOfTable(const CellRecord* cells, int16_t handle, int n, int count) {
  if (n < 1) return 0;
  for (int i = 1; i <= count; ++i) {
    // n goes down on matching cells only, since the handle is tested first.
    if (At(cells, i).table_handle == handle && --n == 0) return i;
  }
  return 0;
}

// Counts the cell itself and also placeholders. Covered cells thus keep their slots, without which
// the division into rows and columns would be wrong.
int GetCellOrdinal(int index, const CellRecord* cells) {
  const int16_t handle = At(cells, index).table_handle;
  int ordinal = 0;
  for (int i = 1; i <= index; ++i) ordinal += At(cells, i).table_handle == handle ? 1 : 0;
  return ordinal;
}

// In 4 columns, ordinal 8 gives row 7 / 4 + 1 = 2 and, as the remainder is 0, column 4. On failure
// column and row are not set.
bool GetCellRowColumn(const CellRecord* cells, int index, TableInfo* info, int* column, int* row) {
  if (!GetTableRecord(At(cells, index).table_handle, info) || info->columns == 0) return false;
  const int ordinal = GetCellOrdinal(index, cells);
  *row = (ordinal - 1) / info->columns + 1;
  *column = ordinal % info->columns == 0 ? info->columns : ordinal % info->columns;
  return true;
}

bool GetCellPosition(const CTextBlock* block, int index, CellPosition* position) {
  if (index < 1 || index > Count(block)) return false;
  TableInfo info{};
  int column = 0;
  int row = 0;
  if (!GetCellRowColumn(block->cells.data(), index, &info, &column, &row)) return false;
  *position = CellPosition{static_cast<uint16_t>(index), block->cells[static_cast<uint32_t>(index - 1)].table_handle,
                           static_cast<uint16_t>(row), static_cast<uint16_t>(column), info.rows, info.columns};
  return true;
}

int CountTableCells(const CellRecord* cells, int count, int16_t table_handle) {
  int found = 0;
  for (int i = 0; i < count; ++i) found += cells[i].table_handle == table_handle ? 1 : 0;
  return found;
}

// Gives the cell itself when no later one of its part lies within the inclusive limit.
int LastCellOfTableInRange(const CellRecord* cells, int index, int limit) {
  const int16_t handle = At(cells, index).table_handle;
  int last = index;
  for (int i = index + 1; i <= limit; ++i) {
    if (At(cells, i).table_handle == handle) last = i;
  }
  return last;
}

int FindLastCellOfTable(const CTextBlock* block, int index, int limit) {
  if (index < 1 || index > Count(block)) return 0;
  // A limit outside the array stands for the whole block.
  return LastCellOfTableInRange(block->cells.data(), index, limit < 1 || limit > Count(block) ? Count(block) : limit);
}

bool IsLastCellOfTable(int index, const CellRecord* cells, int count) {
  const int16_t handle = At(cells, index).table_handle;
  for (int i = index + 1; i <= count; ++i) {
    if (At(cells, i).table_handle == handle) return false;
  }
  return true;
}

int FindFollowingTable(const CellRecord* cells, int index, int count) {
  const int last = LastCellOfTableInRange(cells, index, count);
  // The last cell may hold nested tables, whose records have to be skipped before the next one can
  // be a neighbour.
  const int after = last + CountNestedCells(cells, last, count) + 1;
  if (after > count) return 0;
  // A record of another depth does not stand beside this table, so it does not count as following.
  return GetCellNestingDepth(after, cells) == GetCellNestingDepth(index, cells) ? after : 0;
}

int FindParentCell(const CellRecord* cells, int index) {
  if (index < 1) return 0;
  int at = index;
  const int16_t handle = At(cells, index).table_handle;
  // A placeholder has no characters of its own to compare, so the nearest cell with text before it
  // in the same part is used; both have the same parent.
  if (IsPlaceholder(At(cells, at))) {
    do {
      --at;
    } while (at >= 1 && (At(cells, at).table_handle != handle || IsPlaceholder(At(cells, at))));
    if (at < 1) return 0;
  }
  // Every cell of a part has the parent of the part's first cell, and the records between
  // them lie in earlier cells of the part, ending before this one: look in front of the part.
  // A part near the start of the array is then found at once, however long it is.
  const int first = FindFirstCellOfHandle(cells, handle, at);
  const uint16_t last = At(cells, at).last;
  for (int i = first - 1; i >= 1; --i) {
    // The nearest record that ends no earlier is the parent. For a cell ending at 40, an earlier
    // sibling table ending at 30 is skipped and the outer cell ending at 60 is taken. Equality
    // counts because a nested cell can share its end with its parent.
    if (At(cells, i).table_handle != handle && At(cells, i).last >= last) return i;
  }
  return 0;
}

// An outermost cell has depth 1, and index 0 gives 0.
int GetCellNestingDepth(int index, const CellRecord* cells) {
  int depth = 0;
  for (int at = index; at != 0; at = FindParentCell(cells, at)) ++depth;
  return depth;
}

int FindOutermostCell(const CellRecord* cells, int index) {
  int at = index;
  for (int parent = FindParentCell(cells, at); parent != 0; parent = FindParentCell(cells, at)) at = parent;
  return at;
}

int FindOutermostCellAtStart(const CellRecord* cells, int index) {
  int at = index;
  while (at > 1) {
    const CellRecord& prev = At(cells, at - 1);
    const CellRecord& cur = At(cells, at);
    // Goes on while the record in front starts at the same position, ends no earlier and belongs
    // to another part, which makes it an enclosing cell.
    if (prev.first != cur.first || prev.last < cur.last || prev.table_handle == cur.table_handle) break;
    --at;
  }
  return at;
}

int FindOutermostCellSharingEnd(const CellRecord* cells, int index) {
  int at = index;
  // Stops below the first parent with text after the nested cell, since its end then lies further
  // on.
  for (int parent = FindParentCell(cells, at); parent != 0 && At(cells, parent).last == At(cells, at).last;
       parent = FindParentCell(cells, at)) {
    at = parent;
  }
  return at;
}

bool IsNestedInTable(const CellRecord* cells, int index, int16_t handle) {
  // The search starts at the parent, so a cell does not count as nested in its own table.
  for (int at = FindParentCell(cells, index); at != 0; at = FindParentCell(cells, at)) {
    if (At(cells, at).table_handle == handle) return true;
  }
  return false;
}

int CountNestedCells(const CellRecord* cells, int index, int count) {
  const CellRecord& cell = At(cells, index);
  const int next = NextCellOfTable(cells, index, 1, count);
  // Whatever lies between two neighbouring cells of a part is nested in the first: for cells 5 and
  // 9 that is 3 records.
  if (next != 0) return next - index - 1;
  int n = 0;
  for (int i = index + 1; i <= count; ++i) {
    const CellRecord& c = At(cells, i);
    // The part's last cell has no successor to measure against, so records are counted until one
    // starts or ends behind it.
    if (c.first > cell.last || c.last > cell.last) break;
    ++n;
  }
  return n;
}

int32_t GetCellOffsetInParent(const CellRecord* cells, int index) {
  const CellRecord& cell = At(cells, index);
  const int parent = FindParentCell(cells, index);
  if (parent == 0) return cell.x;
  CellFormat format{};
  (void)GetCellFormat(At(cells, parent).format_id, &format);
  // The result is measured from the inside of the parent's left border and margin; without a
  // parent it is the cell's x unchanged.
  return cell.x - At(cells, parent).x - format.borders[kLeft] - format.margins[kLeft];
}

// A cell merged to the right has the width of the whole merge, so its own column is the distance
// to the next cell: x 100 and 160 give 60, whatever the width says.
int32_t GetOwnColumnWidth(const CellRecord* cells, int index, int /*columns*/, int count) {
  const CellRecord& cell = At(cells, index);
  if ((cell.merge_flags & kMergedRight) != 0 && !IsPlaceholder(cell)) {
    const int next = NextCellOfTable(cells, index, 1, count);
    if (next != 0) return At(cells, next).x - cell.x;
  }
  return cell.width;
}

bool IsCellCovered(const CellRecord* cells, int index, int which) {
  const uint16_t flags = At(cells, index).merge_flags;
  if (which == 1) return (flags & kCoveredFromLeft) != 0;
  if (which == 2) return (flags & kCoveredFromAbove) != 0;
  return (flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0;
}

// The own flag tells of a merge to the right, but one downwards shows just in the cell one row
// below. Placeholders begin no merge. Which is 1 for right, 2 for down, anything else for either.
bool IsMergedBeyond(const CellRecord* cells, int index, int columns, int count, int which) {
  if (IsPlaceholder(At(cells, index))) return false;
  const bool right = (At(cells, index).merge_flags & kMergedRight) != 0;
  const int below = NextCellOfTable(cells, index, columns, count);
  const bool down = below != 0 && (At(cells, below).merge_flags & kCoveredFromAbove) != 0;
  if (which == 1) return right;
  if (which == 2) return down;
  return right || down;
}

// Column and row must hold the cell's place on entry and are counted down to the origin's; row may
// be null. Going left comes first: from row 2, column 2 of a merge of two by two it passes row 2,
// column 1 and ends at row 1, column 1.
int FindMergeOriginCell(const CellRecord* cells, int index, int columns, int* column, int* row) {
  int at = index;
  while (*column > 1 && (At(cells, at).merge_flags & kCoveredFromLeft) != 0) {
    const int prev = PrevCellOfTable(cells, at, 1);
    if (prev == 0) break;
    at = prev;
    --*column;
  }
  while ((At(cells, at).merge_flags & kCoveredFromAbove) != 0) {
    const int above = PrevCellOfTable(cells, at, columns);
    if (above == 0) break;
    at = above;
    if (row != nullptr) --*row;
  }
  return at;
}

// Goes down the first column and then right along the last row, ending at the lower right cell of
// the merge.
int SkipCoveredCellsDown(const CellRecord* cells, int index, int columns, int count) {
  int at = index;
  for (int below = NextCellOfTable(cells, at, columns, count);
       below != 0 && (At(cells, below).merge_flags & kCoveredFromAbove) != 0;
       below = NextCellOfTable(cells, at, columns, count)) {
    at = below;
  }
  return LastCellOfHorizontalMerge(cells, at, count);
}

int LastCellOfHorizontalMerge(const CellRecord* cells, int index, int count) {
  int at = index;
  while ((At(cells, at).merge_flags & kMergedRight) != 0) {
    const int next = NextCellOfTable(cells, at, 1, count);
    if (next == 0) break;
    at = next;
  }
  return at;
}

// The walk must stop at the row's end, because the next cell of the part would belong to the
// following row. An unmerged cell gives its own column back.
int MergeEndColumn(const CellRecord* cells, int index, int column, int columns, int count) {
  int at = index;
  while (column < columns) {
    const int next = NextCellOfTable(cells, at, 1, count);
    if (next == 0 || (At(cells, next).merge_flags & kCoveredFromLeft) == 0) break;
    at = next;
    ++column;
  }
  return column;
}

// Follows the covered flag downwards in one column; a cell with nothing merged below returns its
// own row.
int MergeEndRow(const CellRecord* cells, int index, int row, int rows, int columns, int count) {
  int at = index;
  while (row < rows) {
    const int below = NextCellOfTable(cells, at, columns, count);
    if (below == 0 || (At(cells, below).merge_flags & kCoveredFromAbove) == 0) break;
    at = below;
    ++row;
  }
  return row;
}

// False for a cell that is not covered from above, so the top cell of a merge does not count even
// if it stands alone.
bool IsLastRowOfVerticalMerge(const CellRecord* cells, int index, int columns, int count) {
  if ((At(cells, index).merge_flags & kCoveredFromAbove) == 0) return false;
  const int below = NextCellOfTable(cells, index, columns, count);
  return below == 0 || (At(cells, below).merge_flags & kCoveredFromAbove) == 0;
}

// Returns the 0-based start of the outermost row, or the offset unchanged outside of tables.
int GetRowStartPos(const CTextBlock* block, int offset) {
  const CellRecord* cells = block->cells.data();
  const int inner = FindCellAtPos(offset, cells, Count(block));
  if (inner == 0) return offset;
  const int outer = FindOutermostCell(cells, inner);
  const int first = RowFirstCell(cells, outer, ColumnsOf(At(cells, outer).table_handle));
  return first != 0 ? At(cells, first).first - 1 : offset;
}

int GetRowEndPos(const CTextBlock* block, int offset, bool outermost) {
  const CellRecord* cells = block->cells.data();
  int at = FindCellAtPos(offset, cells, Count(block));
  if (at == 0) return offset;
  if (outermost) at = FindOutermostCell(cells, at);
  const int last = RowLastCell(cells, at, ColumnsOf(At(cells, at).table_handle), Count(block));
  // The 1-based last position doubles as the 0-based offset just behind the row: a row ending at
  // position 40 gives offset 40.
  return At(cells, last).last;
}

}  // namespace qd
