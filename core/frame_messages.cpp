// The frame messages (minimum and maximum size, position changes, the non-client frame).
// Least form: the frame code is not built yet, so they get the default answers.
#include "core/message_families.h"
#include "qdwin/user.h"

namespace qd {

LRESULT HandleFrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* /*instance*/) {
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qd
