// The test interface's hold on dialogs and messages: the script a modal loop runs when it
// starts, and the spy that sees every message a window procedure receives.
#pragma once

#include "qdwin/test_user.h"

namespace qdwin::user {

// Runs the installed script on the dialog; false when there is none.
bool RunDialogScript(HWND dialog);
// Tells the spy, if any, about a message about to reach a window procedure.
void SpyOnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qdwin::user
