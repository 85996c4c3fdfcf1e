// The operations that change a block's CellRecord array: inserting and deleting records,
// removing the cells a deletion takes, and keeping end marks apart when cells are nested.
//
// A record holds one reference to its cell format and one cell of its table part; deleting
// a record gives both back. Inserting a record takes a format reference but no cell of the
// part: AddTableRecord counted the part's cells already.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CellRecord;
struct CellDescription;

constexpr ErrorCode kCellArrayGrow = 0x1C40;  // QDERR_CELL_ARRAY_GROW

// Inserts one record for the 1-based positions first..last (see the comment in the source
// for the place it takes); index in/out: the 1-based place (0 lets the function choose).
[[nodiscard]] ErrorCode InsertCellRecord(CTextBlock* block, int first, int last, int shift, int16_t table_handle,
                                         const CellDescription& description, int depth_limit, bool relative_x,
                                         const WCHAR* cell_string, const WCHAR* formula, const WCHAR* number_format,
                                         int* index);
// Removes the cells whose text and end mark lie wholly inside the deleted 0-based offsets
// [from, to) (one later with edit flag 0x40); returns how many went.
int RemoveCellsInRange(CTextBlock* block, int from, int to, uint32_t edit_flags);
// Deletes the 1-based cells first..last, giving back their format and table-part references.
bool DeleteCellRecords(CTextBlock* block, int first, int last);
// Frees what one record owns and gives back its references.
void ReleaseCellRecord(CellRecord* cell);
// which: 0 the cell, 1 the next, 2 below, 3 above, 4 the previous cell. index 0: the
// innermost cell at the 0-based offset.
bool GetCellDescription(const CTextBlock* block, int index, int offset, CellDescription* description, int which);
// Deletes the rows of the part whose cells are all covered, last row first.
bool DeleteCoveredRows(CTextBlock* block, int16_t table_handle, int rows, int columns);
void ShrinkCellEndChain(CellRecord* cells, int index);
int FindNestedCellSharingEnd(const CellRecord* cells, int index, int count);
// Gives the cell's nested cell that shares its end mark an end mark of its own.
bool SeparateSharedCellEnd(CEditorInstance* instance, CTextBlock* block, int index);
void ShiftCellEnd(CellRecord* cells, int index, int delta, int count, int limit);
void ShiftCellStarts(CellRecord* cells, int start, int delta, int end, int stop);
bool ShiftNestedCellsX(CellRecord* cells, int index, int count, int32_t dx);

// The 1-based index of the outermost cell that holds the 1-based position, 0 when none.
int FindOutermostCellAt(const CTextBlock* block, int position);
// The 0-based ordinal of a cell among the cells of its handle in the block.
int CellOrdinal(const CTextBlock* block, int index);
// Joins parts of one block that follow each other directly with the same column count; with
// a window it then announces new parts (table_parts.cpp).
bool MergeTableParts(HWND window, CTextBlock* block);

}  // namespace qd

#include "tables/cell_navigation.h"
