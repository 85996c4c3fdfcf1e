// What layout asks of the selection after a caret-only pass: re-inverting the part of the
// highlight between the old and the new caret, and turning a selection across table cells
// into a cell selection.
//
// Least form: the incremental highlight of editing is not built yet; both calls change
// nothing (a caret-only pass leaves the highlight as the last paint drew it).
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void UpdateSelectionHighlight(HWND window, CEditorInstance* instance, HDC dc, POINT caret);
// 1 when it changed the selection.
int SnapSelectionToCells(CEditorInstance* instance);

}  // namespace qd
