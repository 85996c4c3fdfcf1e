// RouteToSubWindow: passes settings on to the nested windows and sends the messages an active
// sub-window owns (current text frame, header or footer message target, focused text frame,
// active header or footer, footnote editing window) to it.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// 1 when the message was sent to a sub-window (*result its answer), 0 when the window
// handles it itself.
int RouteToSubWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                     LRESULT* result);

}  // namespace qd
