// Lookups over a block's cell array: where a position lies, which cell follows or encloses
// another, a cell's row and column in its part, and where merged areas begin and end.
//
// All are pure: they change and allocate nothing. Indexes are 1-based, 0 means none; cells
// is the array and count its length. Row and column are within the cell's table part in
// this block. They rely on the array's invariants: text order of first positions, nested
// tables right after their enclosing cell, placeholders first = last + 1, and the cells of a
// part lying one after another in the text.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CTextBlock;
struct CellRecord;
struct TableInfo;

#pragma pack(push, 1)
struct CellPosition {
  uint16_t index;
  int16_t table_handle;
  uint16_t row;
  uint16_t column;
  uint16_t rows;
  uint16_t columns;
};
#pragma pack(pop)
static_assert(sizeof(CellPosition) == 12);

inline bool IsPlaceholder(const CellRecord& cell);

// Position lookups (offsets 0-based).
int FindCellAtPos(int offset, const CellRecord* cells, int count);
int GetCellAtPos(int offset, const CTextBlock* block);
int FindCellBeforePos(int offset, const CellRecord* cells, int count);
int FindFirstCellAfterPos(int offset, const CellRecord* cells, int count);
int GetColumnAtPos(int offset, const CellRecord* cells, int count, int16_t handle, int columns);
// Mode 2: 0 at the first character of the first cell of a part.
int16_t GetTableHandleAtPos(const CTextBlock* block, int offset, int mode);
// start and end 1-based: last << 16 | first.
uint32_t FindCellsInRange(const CellRecord* cells, int start, int end, int count);

// Stepping within a part.
int NextCellOfTable(const CellRecord* cells, int index, int n, int count);
int BlockNextCellOfTable(const CTextBlock* block, int index, int n);
int PrevCellOfTable(const CellRecord* cells, int index, int n);
int FindNthCellOfTable(const CellRecord* cells, int16_t handle, int n, int count);
// The first cell of the handle, 0 when none.
int FindFirstCellOfHandle(const CellRecord* cells, int16_t handle, int count);
int GetCellOrdinal(int index, const CellRecord* cells);
bool GetCellRowColumn(const CellRecord* cells, int index, TableInfo* info, int* column, int* row);
bool GetCellPosition(const CTextBlock* block, int index, CellPosition* position);
int CountTableCells(const CellRecord* cells, int count, int16_t table_handle);
int LastCellOfTableInRange(const CellRecord* cells, int index, int limit);
int FindLastCellOfTable(const CTextBlock* block, int index, int limit);
bool IsLastCellOfTable(int index, const CellRecord* cells, int count);
int FindFollowingTable(const CellRecord* cells, int index, int count);

// Nesting.
int FindParentCell(const CellRecord* cells, int index);
int GetCellNestingDepth(int index, const CellRecord* cells);
int FindOutermostCell(const CellRecord* cells, int index);
int FindOutermostCellAtStart(const CellRecord* cells, int index);
int FindOutermostCellSharingEnd(const CellRecord* cells, int index);
bool IsNestedInTable(const CellRecord* cells, int index, int16_t handle);
int CountNestedCells(const CellRecord* cells, int index, int count);
int32_t GetCellOffsetInParent(const CellRecord* cells, int index);
int32_t GetOwnColumnWidth(const CellRecord* cells, int index, int columns, int count);

// Merges.
bool IsCellCovered(const CellRecord* cells, int index, int which);
bool IsMergedBeyond(const CellRecord* cells, int index, int columns, int count, int which);
int FindMergeOriginCell(const CellRecord* cells, int index, int columns, int* column, int* row);
int SkipCoveredCellsDown(const CellRecord* cells, int index, int columns, int count);
int LastCellOfHorizontalMerge(const CellRecord* cells, int index, int count);
int MergeEndColumn(const CellRecord* cells, int index, int column, int columns, int count);
int MergeEndRow(const CellRecord* cells, int index, int row, int rows, int columns, int count);
bool IsLastRowOfVerticalMerge(const CellRecord* cells, int index, int columns, int count);

// Rows in the text: 0-based offsets; the offset itself outside tables.
int GetRowStartPos(const CTextBlock* block, int offset);
int GetRowEndPos(const CTextBlock* block, int offset, bool outermost);

}  // namespace qd

#include "tables/cell_record.h"

namespace qd {
inline bool IsPlaceholder(const CellRecord& cell) { return cell.first == cell.last + 1; }
}  // namespace qd
