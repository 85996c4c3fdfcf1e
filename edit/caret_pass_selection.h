// What layout asks of the selection after a caret-only pass: re-inverting the part of the
// highlight between the old and the new caret, and turning a selection across table cells
// into a cell selection.
//
// The band update is built with the selection highlight. Least form of the snapping: cell
// selections come with the tables, so it changes nothing.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void UpdateSelectionHighlight(HWND window, CEditorInstance* instance, HDC dc, POINT caret);
// 1 when it changed the selection.
int SnapSelectionToCells(CEditorInstance* instance);

}  // namespace qd
