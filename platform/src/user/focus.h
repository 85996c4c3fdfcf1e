// Focus, activation and capture of a thread.
//
// The active window is a top-level window; the focus window is the active window or one of
// its descendants (or null). Activation sends WM_NCACTIVATE and WM_ACTIVATE to the old and
// then the new window; focus changes send WM_KILLFOCUS to the old window (wParam the new)
// after the focus has moved, then WM_SETFOCUS to the new one (wParam the old).
#pragma once

#include "user/window.h"

namespace qdwin::user {

void ActivateWindow(Window* window, bool by_mouse);
// A hidden or dying active window gives the activation to its owner (or to none).
void ActivateOtherIfActive(Window* window);
// Before WM_DESTROY: focus, capture and activation leave the window and its descendants.
void ReleaseInputFrom(Window* window);
// EnableWindow(FALSE): the focus and the capture leave the window and its descendants.
void DropInputOnDisable(Window* window);

}  // namespace qdwin::user
