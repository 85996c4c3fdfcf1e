// The window procedure of the class "QD34". Until the message road is built, every message
// takes the default answer, so windows of the class can be created and destroyed.
#include "core/window_procedure.h"

#include "qdwin/user.h"

QD_EXPORT LRESULT QD_WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}
