// The commands of the context menus: each sends one of the control's own messages to the
// window, with the values of the last request's ContextMenuRecord, so it goes through the
// ordinary handlers and their undo.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void ExecuteContextCommand(HWND window, CEditorInstance* instance, UINT id);
// Lets the host (host modes 1 and 4) or the open-file dialog choose an image, then inserts it
// or, with an object selected, replaces the selected object's picture.
void InsertImageFromFile(HWND window, CEditorInstance* instance, bool signature);

}  // namespace qd
