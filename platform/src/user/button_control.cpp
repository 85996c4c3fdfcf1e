// "Button": push buttons, check boxes, three-state boxes, radio buttons, group boxes and
// owner-drawn buttons.
//
// State: the check state (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE), the pushed
// state (BST_PUSHED while the mouse holds it inside or Space is down), the focus state and
// whether the mouse captured it. A click (mouse released inside, Space released, BM_CLICK)
// advances an automatic box (unchecked -> checked -> indeterminate for three states),
// checks an automatic radio button and clears the others of its group, then sends
// BN_CLICKED to the parent. Group boxes are mouse-transparent.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

// What one button window remembers between messages. ButtonProc fetches it for each message and
// passes it to the helpers. The kind of button is not kept here but read from the window style, so
// a style change counts from the next message on. font is only stored and handed back, never
// deleted here.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool captured = false;
  HFONT font = nullptr;
};

UINT KindOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsPush(UINT kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_PUSHBOX; }
bool IsRadio(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsBox(UINT kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// Tells the dialog manager how to treat the control. ClearGroup relies on it as well:
// DLGC_RADIOBUTTON is how it recognises the radio buttons among its siblings.
LRESULT DialogCodeOf(UINT kind) {
  switch (kind) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

void SetPushed(HWND hwnd, ButtonState* state, bool pushed) {
  // Without a change there is no repaint, which matters for the stream of mouse moves and repeated
  // key-downs that end up here.
  if (state->pushed == pushed) return;
  state->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The automatic radio buttons of the control's group lose their check.
void ClearGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  HWND first = hwnd;
  // Walks back to the control that opens the group, the nearest one with WS_GROUP, or to the first
  // sibling if none has it.
  for (HWND p = hwnd; p != nullptr; p = GetWindow(p, GW_HWNDPREV)) {
    first = p;
    if ((GetWindowLongW(p, GWL_STYLE) & WS_GROUP) != 0) break;
  }
  for (HWND c = first; c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    // The next WS_GROUP starts another group; first is exempt as it usually carries the style
    // itself. With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A,
    // clears A and B, and stops at D.
    if (c != first && (GetWindowLongW(c, GWL_STYLE) & WS_GROUP) != 0) break;
    // Asks by message, so a sibling of another window class can take part, and plain
    // BS_RADIOBUTTON ones are cleared too. BM_SETCHECK sends no BN_CLICKED, so clearing does not
    // set off further clicks.
    if (c != hwnd && (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0) {
      SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// The new check is stored before the parent is told, so a handler of BN_CLICKED that sends
// BM_GETCHECK reads the new value. Kinds that are not automatic keep their check, and the parent
// has to change it. The notification comes last, and state is not touched after it, because the
// parent may destroy the button while handling it.
void Click(HWND hwnd, ButtonState* state) {
  const UINT kind = KindOf(hwnd);
  if (kind == BS_AUTOCHECKBOX) {
    state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (kind == BS_AUTO3STATE) {
    state->check = state->check == BST_UNCHECKED ? BST_CHECKED
                   : state->check == BST_CHECKED ? BST_INDETERMINATE
                                                 : BST_UNCHECKED;
  } else if (kind == BS_AUTORADIOBUTTON) {
    ClearGroup(hwnd);
    state->check = BST_CHECKED;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lparam) {
  RECT client;
  GetClientRect(hwnd, &client);
  // The macros keep the sign: under capture the mouse can be left of or above the window, and
  // 0xFFFB has to read as -5, not 65531.
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  return PtInRect(&client, p) != FALSE;
}

// The parent draws during this synchronous call, so the item can live on the stack. The focus and
// pushed flags come from the state, the disabled flag from the window.
void SendDrawItem(HWND hwnd, const ButtonState& state, HDC dc) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  item.hwndItem = hwnd;
  item.hDC = dc;
  GetClientRect(hwnd, &item.rcItem);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND hwnd, const ButtonState& state, HDC dc) {
  const UINT kind = KindOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const COLORREF text_colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const std::u16string text = WindowText(hwnd);
  // The owner draws everything, so nothing is painted here first.
  if (kind == BS_OWNERDRAW) {
    SendDrawItem(hwnd, state, dc);
    return;
  }
  if (kind == BS_GROUPBOX) {
    RECT frame = client;
    // Lowers the top edge to 6 pixels, about the middle of the 14-pixel label strip, so the
    // caption sits on the frame line.
    frame.top += 6;
    FrameColour(dc, frame, GetSysColor(COLOR_BTNSHADOW));
    RECT label{client.left + 8, client.top, client.right - 8, client.top + 14};
    DrawControlText(dc, hwnd, text, label, DT_LEFT | DT_SINGLELINE, text_colour);
    return;
  }
  if (IsPush(kind)) {
    FillColour(dc, client, state.pushed ? 0xFCE5CE : GetSysColor(COLOR_3DLIGHT));
    FrameColour(dc, client, GetSysColor(kind == BS_DEFPUSHBUTTON ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    DrawControlText(dc, hwnd, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE, text_colour);
    return;
  }
  FillColour(dc, client, GetSysColor(COLOR_BTNFACE));
  // The box is a square with 2 pixels free above and below. A client height of 20 gives side 16, a
  // box from y 2 to 18 and a label starting at x 18. The max keeps the side from going negative in
  // a very low control.
  const int side = std::max(0, static_cast<int>(client.bottom - client.top) - 4);
  RECT box{client.left, client.top + 2, client.left + side, client.top + 2 + side};
  FillColour(dc, box, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  FrameColour(dc, box, GetSysColor(COLOR_WINDOWFRAME));
  if (state.check == BST_CHECKED) {
    RECT mark = box;
    // Insets the mark by a quarter on each side: a side of 16 leaves an 8 by 8 square.
    InflateRect(&mark, -side / 4, -side / 4);
    FillColour(dc, mark, text_colour);
  } else if (state.check == BST_INDETERMINATE) {
    RECT mark = box;
    InflateRect(&mark, -side / 4, -side / 4);
    FillColour(dc, mark, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT label{box.right + 2, client.top, client.right, client.bottom};
  DrawControlText(dc, hwnd, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, text_colour);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ButtonState* state = ControlStateFor<ButtonState>(hwnd, message);
  // Without state there is nothing to act on, so the message gets the default handling.
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  const UINT kind = KindOf(hwnd);
  switch (message) {
    case WM_GETDLGCODE: return DialogCodeOf(kind);
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that lie inside the frame.
      if (kind == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case BM_GETCHECK: return IsBox(kind) || IsRadio(kind) ? state->check : 0;
    case BM_SETCHECK: {
      UINT check = static_cast<UINT>(wparam);
      // Only the three-state kinds can hold BST_INDETERMINATE; for the others it becomes checked,
      // as does a value above it. So 2 stays 2 on BS_AUTO3STATE and turns into 1 on BS_CHECKBOX.
      if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) check = BST_CHECKED;
      if (check > BST_INDETERMINATE) check = BST_CHECKED;
      if (IsBox(kind) || IsRadio(kind)) {
        state->check = check;
        // A checked radio button is the group's tab stop, as the dialog manager expects.
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check value and the two flags use separate bits, so a checked button with the focus
      // answers 1 | 8 = 9.
      return static_cast<LRESULT>(state->check | (state->pushed ? BST_PUSHED : 0u) | (state->focused ? BST_FOCUS : 0u));
    case BM_SETSTATE:
      // Changes the look only: no capture is taken and no click follows.
      SetPushed(hwnd, state, wparam != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
      // The button kind and its options are in the low word, the window's WS_ bits in the high
      // word, which must survive. 0x50010003 with a wparam of 1 becomes 0x50010001.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & 0xFFFF0000u) | LOWORD(wparam)));
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      Click(hwnd, state);
      return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so two fast clicks toggle a box twice.
    case WM_LBUTTONDBLCLK:
      if (kind == BS_GROUPBOX) return 0;
      SetCapture(hwnd);
      state->captured = true;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      SetPushed(hwnd, state, true);
      return 0;
    case WM_MOUSEMOVE:
      // While captured, the button pops up when the mouse leaves and sinks in again when it
      // returns.
      if (state->captured) SetPushed(hwnd, state, Inside(hwnd, lparam));
      return 0;
    case WM_LBUTTONUP: {
      if (!state->captured) return 0;
      // Decided before the next lines reset the pushed state.
      const bool click = state->pushed && Inside(hwnd, lparam);
      // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends finds nothing left to
      // undo.
      state->captured = false;
      SetPushed(hwnd, state, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      // Giving up the capture sends messages, and their handlers could destroy the window, hence
      // the check before state is used again.
      if (click && IsWindow(hwnd)) Click(hwnd, state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture in mid-press, so the press is dropped without a click.
      if (state->captured && reinterpret_cast<HWND>(lparam) != hwnd) {
        state->captured = false;
        SetPushed(hwnd, state, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && kind != BS_GROUPBOX) SetPushed(hwnd, state, true);
      return 0;
    case WM_KEYUP:
      // Clicks only if the press is still on: losing the focus with Space held clears it, and the
      // later key-up does nothing.
      if (wparam == VK_SPACE && state->pushed) {
        SetPushed(hwnd, state, false);
        Click(hwnd, state);
      }
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      // Focus notifications go only to parents that asked for them with BS_NOTIFY; BN_CLICKED is
      // sent regardless.
      if ((GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      // Ends a press made with Space, whose key-up will go elsewhere. A press held by the mouse is
      // left to the capture messages.
      if (state->pushed && !state->captured) SetPushed(hwnd, state, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      if ((GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default handler stores the text first, so the repaint picks up the new caption.
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    // Claims the erase as done, which avoids flicker; push buttons, boxes and radio buttons fill
    // their whole client area when painting.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) {
        // The lambda takes the state by reference, so the painting shows it as it is at that
        // moment.
        return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, *state, dc); });
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
