// What typing and deleting ask of the tables code: the table navigation keys, formula and
// number cells, and the table a break is typed into.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Tab and paragraph marks typed in a table (modifiers 4 Shift, 8 Ctrl); 1 when handled, 0
// when the key is not the table's.
uint32_t HandleTableNavKey(HWND window, CEditorInstance* instance, const WCHAR* typed, uint16_t modifiers);
bool CellHasFormulaAtPos(const CTextBlock* block, int offset);
// Whether the innermost cell holding the 0-based offset has the value type number.
bool IsNumberCellAt(const CTextBlock* block, int offset);
// The table handle at the 0-based offset, 0 outside tables.
int16_t GetTableHandleAtPos(const CTextBlock* block, int offset);
// Splits the table before the caret's row with a page or column break; the edit result.
uint32_t SplitTableAtRow(HWND window, CEditorInstance* instance, WCHAR mark);
// Whether caret and anchor lie within one cell (or both outside tables).
bool IsSelectionInOneCell(const CEditorInstance* instance);

}  // namespace qd
