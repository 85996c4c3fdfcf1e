// What the window procedure asks of the editing code before a message takes the road: key
// translation, the hosted drag events and the modeless find dialogs.
//
#pragma once

#include "qdwin/types.h"

namespace qd {

// Keyboard translation (edit/key_translation.cpp): may rewrite the message and its
// parameters; *go_on 0 keeps the message off the road. A WM_CHAR passed on carries a string
// that stays valid only until the next translation of the thread.
LRESULT TranslateKeyMessage(HWND window, UINT* message, WPARAM* wparam, LPARAM* lparam, int* go_on);
// Messages 1939 to 1942 (exchange/drag_session.cpp).
int32_t HandleDragMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Destroys the modeless find and replace dialogs and their keyboard hook.
void DestroyFindDialogs();

}  // namespace qd
