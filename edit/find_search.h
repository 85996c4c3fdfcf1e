// The search of one editor window's text from a find record: forward from the later end of
// the selection (or the record's start position), backward from its earlier end, block by
// block. Matches never span two blocks, and a match overlapping a tracked deletion is passed
// over. A found match is selected (unless the record says not to), caret at its start going
// down and at its end going up, so repeated searches never find the same match twice.
#pragma once

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

// Whether the window is its own top control window. A plain control window (no top control
// window at all) counts as its own unless it is one of a control's sub-windows.
bool IsOwnTopControl(HWND window, const CEditorInstance* instance);
// The top control window of a window: the instance's, else the control that a sub-window
// belongs to, else the window itself.
HWND GetFindTopWindow(HWND window, const CEditorInstance* instance);

// 1 when found; the found position is set (-1 when nothing was found) and the start position
// goes back to -1.
int SearchForward(HWND window, CEditorInstance* instance, FindDialogRecord* record);
int SearchBackward(HWND window, CEditorInstance* instance, FindDialogRecord* record);
// Searches another window (an area window) from its start going down, its end going up.
int SearchWindowFromEdge(HWND window, FindDialogRecord* record, bool down);

}  // namespace qd
