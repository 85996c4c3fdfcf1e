// What the selection has to do with tables, and the ranges of whole tables, for the table
// messages and for other subsystems. All work over whole tables (every part).
#pragma once

#include <cstdint>

#include "edit/selection_records.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The selection's start first; the cell marks of both ends (the innermost cell at the start
// for an empty selection). *table: the 32-bit answer of the start cell's table. TRUE when
// both cell marks are set.
bool GetSelectionTableCells(const CEditorInstance* instance, SelectionRange* range, uint32_t* table);
// The range of the whole table of a part: its first cell's first character to just after
// its last cell's end mark, cell marks 0.
bool GetTableRange(CTextBlock* block, int16_t handle, SelectionRange* range);
// The same as document positions of a table id.
bool GetTablePosRange(const CEditorInstance* instance, uint32_t table_id, int32_t* start, int32_t* end);
// Widens the document positions low..high to the whole table at low (all its parts); no
// change outside tables.
void WidenToTable(const CEditorInstance* instance, int32_t* low, int32_t* high);
// The 1-based place of a table id's part in the document's list of tables (CollectTableIds),
// 0 when absent; and back to the part's public handle, 0 beyond the list.
int GetTableIndexById(const CEditorInstance* instance, uint32_t table_id);
uint32_t GetTableIdByIndex(const CEditorInstance* instance, int index);
// The smallest text width of the cells the selection touches; 0 when none.
int32_t GetMinSelectedCellWidth(const CEditorInstance* instance);

}  // namespace qd
