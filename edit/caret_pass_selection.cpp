// Least form of the selection services of a caret-only pass.
#include "edit/caret_pass_selection.h"

namespace qd {

void UpdateSelectionHighlight(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, POINT /*caret*/) {}
int SnapSelectionToCells(CEditorInstance* /*instance*/) { return 0; }

}  // namespace qd
