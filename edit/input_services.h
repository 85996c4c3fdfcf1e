// What the window procedure asks of the editing code before a message takes the road: key
// translation, the hosted drag events and the modeless find dialogs.
//
// Least form: keys are not translated (every message goes on unchanged), drag events answer
// 0 and no find dialog exists.
#pragma once

#include "qdwin/types.h"

namespace qd {

// May rewrite the message and its parameters; *go_on 0 keeps the message off the road.
LRESULT TranslateKeyMessage(HWND window, UINT* message, WPARAM* wparam, LPARAM* lparam, int* go_on);
// Messages 1939 to 1942.
int32_t HandleDragMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Destroys the modeless find and replace dialogs and their keyboard hook.
void DestroyFindDialogs();

}  // namespace qd
