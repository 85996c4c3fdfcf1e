// The cell operations the text store calls on a block's CellRecord array.
//
// Least form of the table subsystem: cells are found by position; a cell's row and column in
// its part come from its ordinal among the cells of its handle in the block.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CTextBlock;
struct CellRecord;

// Removes the cells whose text and end mark lie wholly inside the deleted 0-based offsets
// [from, to) (one later with edit flag 0x40); returns how many went.
int RemoveCellsInRange(CTextBlock* block, int from, int to, uint32_t edit_flags);
// Deletes the 1-based cells first..last, giving back their format and table-part references.
bool DeleteCellRecords(CTextBlock* block, int first, int last);
// Frees what one record owns and gives back its references.
void ReleaseCellRecord(CellRecord* cell);
int CountTableCells(const CellRecord* cells, int count, int16_t table_handle);
// The 1-based index of the outermost cell that holds the 1-based position, 0 when none.
int FindOutermostCellAt(const CTextBlock* block, int position);
// The 0-based ordinal of a cell among the cells of its handle in the block.
int CellOrdinal(const CTextBlock* block, int index);
// Joins parts of one block that follow each other directly with the same column count.
bool MergeTableParts(HWND window, CTextBlock* block);

}  // namespace qd
