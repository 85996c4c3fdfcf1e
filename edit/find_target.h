// The window a find or replace dialog works on (the owner of its record) and the highlight
// that shows it: a window that is not focused draws its selection as active while a dialog
// targets it, so the user sees the match the dialog found.
#pragma once

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

// With a record its owner becomes the window; without one both process-wide records follow
// the window (the focus handler calls it so that open dialogs follow the focused editor).
// Both the old and the new owner redraw their highlight. 1 when an owner changed.
int SetFindTargetWindow(HWND window, CEditorInstance* instance, FindDialogRecord* record);
// Asks an unfocused window to draw its selection as active or inactive; nothing when its
// selection is always shown. instance may be null (the window's own is locked).
void RefreshFindHighlight(HWND window, const CEditorInstance* instance);

}  // namespace qd
