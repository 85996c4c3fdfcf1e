// "msctls_updown32": two arrow buttons that step a position through a range, usually shown in
// a buddy window (the edit before it in z order with UDS_AUTOBUDDY).
//
// Range [lower, upper] (default 100 .. 0, as the system control; "up" moves towards upper),
// position inside it, and acceleration steps (the first step's increment is used: clicks
// do not repeat on the headless desktop). A click on the upper (lower) half sends the parent
// WM_NOTIFY UDN_DELTAPOS with the position and the signed delta; a nonzero answer refuses,
// else the position moves by the delta as the parent left it (the parent may rewrite
// iDelta), limited to the range or wrapped with UDS_WRAP; with UDS_SETBUDDYINT the buddy
// shows it, and the parent gets WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION.
#include <algorithm>
#include <vector>

#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

struct UpDownState {
  int lower = 100;
  int upper = 0;
  int position = 0;
  HWND buddy = nullptr;
  std::vector<UDACCEL> accel{UDACCEL{0, 1}};
  bool captured = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

int Clamp(const UpDownState& s, int value) {
  return std::clamp(value, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void ShowInBuddy(HWND hwnd, const UpDownState& s) {
  if ((Style(hwnd) & UDS_SETBUDDYINT) == 0 || s.buddy == nullptr) return;
  SetDlgItemInt(GetParent(s.buddy), GetDlgCtrlID(s.buddy), static_cast<UINT>(s.position), TRUE);
}

void ReadBuddy(HWND hwnd, UpDownState* s) {
  if ((Style(hwnd) & UDS_SETBUDDYINT) == 0 || s->buddy == nullptr) return;
  BOOL ok = FALSE;
  const int value = static_cast<int>(GetDlgItemInt(GetParent(s->buddy), GetDlgCtrlID(s->buddy), &ok, TRUE));
  if (ok) s->position = Clamp(*s, value);
}

void Step(HWND hwnd, UpDownState* s, bool up) {
  ReadBuddy(hwnd, s);
  const int increment = static_cast<int>(s->accel.empty() ? 1 : s->accel.front().nInc);
  const int direction = (s->upper >= s->lower) == up ? 1 : -1;
  NMUPDOWN change{};
  change.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), UDN_DELTAPOS};
  change.iPos = s->position;
  change.iDelta = direction * increment;
  HWND parent = GetParent(hwnd);
  if (parent != nullptr && SendMessageW(parent, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change)) != 0) {
    return;
  }
  if (!IsWindow(hwnd)) return;
  int next = s->position + change.iDelta;
  const int low = std::min(s->lower, s->upper);
  const int high = std::max(s->lower, s->upper);
  if ((Style(hwnd) & UDS_WRAP) != 0 && (next < low || next > high)) next = next < low ? high : low;
  next = std::clamp(next, low, high);
  if (next == s->position && change.iDelta != 0 && (Style(hwnd) & UDS_WRAP) == 0) {
    // At the end of the range: nothing moves, the buddy keeps its text.
  }
  s->position = next;
  ShowInBuddy(hwnd, *s);
  if (parent != nullptr) {
    const UINT scroll = (Style(hwnd) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
    SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->position)),
                 reinterpret_cast<LPARAM>(hwnd));
    if (IsWindow(hwnd)) SendMessageW(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->position)),
                                     reinterpret_cast<LPARAM>(hwnd));
  }
}

void Paint(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillColour(dc, client, GetSysColor(COLOR_BTNFACE));
  FrameColour(dc, client, GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  UpDownState* state = ControlStateFor<UpDownState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      if ((Style(hwnd) & UDS_AUTOBUDDY) != 0) state->buddy = GetWindow(hwnd, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE:
      state->upper = static_cast<SHORT>(LOWORD(lparam));
      state->lower = static_cast<SHORT>(HIWORD(lparam));
      state->position = Clamp(*state, state->position);
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(state->upper), static_cast<WORD>(state->lower));
    case UDM_SETRANGE32:
      state->lower = static_cast<int>(wparam);
      state->upper = static_cast<int>(lparam);
      state->position = Clamp(*state, state->position);
      return 0;
    case UDM_GETRANGE32:
      if (wparam != 0) *reinterpret_cast<int*>(wparam) = state->lower;
      if (lparam != 0) *reinterpret_cast<int*>(lparam) = state->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = state->position;
      const int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<int>(lparam);
      state->position = Clamp(*state, wanted);
      ShowInBuddy(hwnd, *state);
      return old;
    }
    case UDM_GETPOS:
      ReadBuddy(hwnd, state);
      return MAKELONG(static_cast<WORD>(state->position), 0);
    case UDM_GETPOS32:
      ReadBuddy(hwnd, state);
      if (lparam != 0) *reinterpret_cast<BOOL*>(lparam) = FALSE;
      return state->position;
    case UDM_SETBUDDY: {
      HWND old = state->buddy;
      state->buddy = reinterpret_cast<HWND>(wparam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(state->buddy);
    case UDM_SETACCEL: {
      const auto* accel = reinterpret_cast<const UDACCEL*>(lparam);
      if (accel == nullptr || wparam == 0) return FALSE;
      state->accel.assign(accel, accel + wparam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lparam);
      const size_t n = std::min(static_cast<size_t>(wparam), state->accel.size());
      if (out != nullptr) std::copy(state->accel.begin(), state->accel.begin() + static_cast<std::ptrdiff_t>(n), out);
      return static_cast<LRESULT>(state->accel.size());
    }
    case WM_LBUTTONDOWN: {
      if (state->buddy != nullptr && !IsWindowEnabled(state->buddy)) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      SetCapture(hwnd);
      state->captured = true;
      const bool horizontal = (Style(hwnd) & UDS_HORZ) != 0;
      const bool up = horizontal ? GET_X_LPARAM(lparam) >= client.right / 2 : GET_Y_LPARAM(lparam) < client.bottom / 2;
      Step(hwnd, state, up);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state->captured) {
        state->captured = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, dc); });
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
