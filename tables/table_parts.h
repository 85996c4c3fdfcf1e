// Table parts: the piece of a table in one text block, and the rule that chains parts
// across blocks into one table.
//
// A part P of block B continues as part Q of the next block exactly when the outermost cell
// around B's last record belongs to P and ends at B's last character, the next block's
// first record starts at its position 1 and belongs to Q, and P and Q have the same number
// of columns. Rows and cells over a whole table count the earlier parts first. A part is
// named by its block and its store handle.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

int16_t NextPartOfTable(const CTextBlock* block, int16_t handle);
int16_t PrevPartOfTable(const CTextBlock* block, int16_t handle);
bool IsLaterPartOfTable(const CTextBlock* block, int16_t handle, int16_t other);
// Moves *block and *handle back to the table's first part.
void GoToFirstPart(CTextBlock** block, int16_t* handle);
// With *handle the first block holding a cell of it; with 0 the block of the first part
// carrying user_id (not inherited), *handle set. Null when not found.
CTextBlock* FindTableBlock(const CEditorInstance* instance, int16_t* handle, int16_t user_id);
// A table id of a message (public handle or user id): the block and handle found, or null.
CTextBlock* FindTableById(const CEditorInstance* instance, uint32_t table_id, int16_t* handle);
int CountTableRows(const CTextBlock* block, int16_t handle, int rows);
int PartRowToTableRow(const CTextBlock* block, int16_t handle, int row);
// Row over all parts and column: the cell's index, with *block and *handle set to its part;
// 0 (nothing changed) when the row lies beyond the last part or the cell is missing.
int FindCellByRowColumn(CTextBlock** block, int16_t* handle, int row, int column);
// The index of the table's last cell from this part on, *block moved to its part.
int FindTableLastCell(CTextBlock** block, int16_t handle);
// The cell's number over the whole table (1-based) and the first part.
int GetTableCellNumber(CTextBlock* block, int index, CTextBlock** first_block, int16_t* first_handle);
// Splits the part holding the cell before the cell's row: the 1-based first position of that
// row's first cell, 0 when the part cannot be read or the new part cannot be added.
int SplitTablePart(CTextBlock* block, int index);

}  // namespace qd
