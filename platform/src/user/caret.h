// The caret of a thread: one at a time, owned by a window, shown while its hide count is 0
// (a new caret starts hidden, count 1). BeginPaint hides it and EndPaint shows it again.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

void HideCaretForPaint(HWND hwnd);
void ShowCaretAfterPaint(HWND hwnd);
// At the owner's destruction.
void DestroyCaretOf(HWND hwnd);

}  // namespace qdwin::user
