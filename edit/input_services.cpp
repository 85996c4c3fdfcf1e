#include "edit/input_services.h"

#include "qdwin/user.h"

namespace qd {
namespace {

// Least form of the typing buffer: one character per WM_CHAR. The road reads the string only
// during the message it belongs to, so one buffer per thread serves.
thread_local WCHAR t_typed[2] = {};

}  // namespace

LRESULT TranslateKeyMessage(HWND /*window*/, UINT* message, WPARAM* wparam, LPARAM* lparam, int* go_on) {
  *go_on = 1;
  if (*message == WM_CHAR) {
    t_typed[0] = static_cast<WCHAR>(*wparam & 0xFFFF);
    t_typed[1] = 0;
    *wparam = 0;  // no modifier bits
    *lparam = reinterpret_cast<LPARAM>(t_typed);
  }
  return 0;
}

int32_t HandleDragMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void DestroyFindDialogs() {}

}  // namespace qd
