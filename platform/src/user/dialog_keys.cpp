// IsDialogMessageW and GetNextDlgTabItem: the keyboard interface of a modeless dialog that a
// message loop offers its messages to.
//
// Tab and Shift+Tab move the focus between the dialog's visible, enabled WS_TABSTOP
// children (in z order, wrapping); Enter and Escape send IDOK and IDCANCEL as WM_COMMAND.
// A control that asks for the key through WM_GETDLGCODE receives it instead. Every other
// message for the dialog or its children is translated and dispatched here.
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace {

bool IsTabStop(HWND child) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  return (style & WS_TABSTOP) != 0 && IsWindowVisible(child) && IsWindowEnabled(child);
}

bool Wants(HWND control, const MSG* msg, LRESULT bits) {
  if (control == nullptr) return false;
  const LRESULT code = SendMessageW(control, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  return (code & (bits | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

bool IsDialogKey(WPARAM key) { return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE; }

// The key-downs the dialog itself acts on; false when the focused control wants the key.
bool HandleKeyDown(HWND dialog, const MSG* msg) {
  HWND focus = GetFocus();
  HWND control = focus != nullptr && IsChild(dialog, focus) ? focus : nullptr;
  switch (msg->wParam) {
    case VK_TAB: {
      if (Wants(control, msg, DLGC_WANTTAB)) return false;
      HWND next = GetNextDlgTabItem(dialog, control, GetKeyState(VK_SHIFT) < 0);
      if (next != nullptr) SetFocus(next);
      return true;
    }
    case VK_RETURN:
      if (Wants(control, msg, 0)) return false;
      (void)SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(control));
      return true;
    case VK_ESCAPE:
      if (Wants(control, msg, 0)) return false;
      (void)SendMessageW(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(control));
      return true;
    default:
      return false;
  }
}

}  // namespace

QDWIN_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (dialog == nullptr || !IsWindow(dialog)) return nullptr;
  HWND stops[256];
  int count = 0;
  int at = -1;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr && count < 256; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == control) at = count;
    if (IsTabStop(child) || child == control) stops[count++] = child;
  }
  if (count == 0) return nullptr;
  if (at < 0) return previous ? stops[count - 1] : stops[0];
  for (int step = 1; step <= count; ++step) {
    const int i = previous ? (at - step + count) % count : (at + step) % count;
    if (IsTabStop(stops[i])) return stops[i];
  }
  return control;
}

QDWIN_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (dialog == nullptr || msg == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN && HandleKeyDown(dialog, msg)) return TRUE;
  if (msg->message == WM_CHAR && IsDialogKey(msg->wParam == '\t' ? VK_TAB : msg->wParam == '\r' ? VK_RETURN
                                                : msg->wParam == 0x1B ? VK_ESCAPE : 0)) {
    HWND focus = GetFocus();
    if (!Wants(focus != nullptr && IsChild(dialog, focus) ? focus : nullptr, msg, DLGC_WANTCHARS)) return TRUE;
  }
  (void)TranslateMessage(msg);
  (void)DispatchMessageW(msg);
  return TRUE;
}
