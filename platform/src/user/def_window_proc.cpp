// DefWindowProcW: the standard answers of a window that does not handle a message itself.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/cursors.h"
#include "user/invalidation.h"
#include "user/message_send.h"
#include "user/nonclient.h"
#include "user/window.h"
#include "user/window_class.h"
#include "user/window_geometry.h"
#include "user/window_position.h"

namespace qdwin::user {
namespace {

// Stores a copy, so the caller's buffer may go away afterwards. A null pointer clears the text and
// still answers TRUE.
LRESULT SetText(Window* window, LPARAM lparam) {
  auto text = reinterpret_cast<LPCWSTR>(lparam);
  window->text = text ? std::u16string(text) : std::u16string();
  return TRUE;
}

LRESULT GetText(Window* window, WPARAM capacity, LPARAM lparam) {
  auto buffer = reinterpret_cast<LPWSTR>(lparam);
  // The zero check must come before the subtraction below, where capacity - 1 would wrap to a huge
  // length and overrun the buffer.
  if (!buffer || capacity == 0) return 0;
  // Capacity includes the terminator: for "hello" and a capacity of 4, "hel" is copied, a zero
  // follows and 3 is returned.
  size_t length = std::min<size_t>(window->text.size(), capacity - 1);
  window->text.copy(buffer, length);
  buffer[length] = 0;
  return static_cast<LRESULT>(length);
}

LRESULT NcCreate(Window* window, LPARAM lparam) {
  auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
  // A name in the integer resource range is an id, not a pointer, and must not be read as a
  // string; the text is then left as it was.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) window->text = cs->lpszName;
  return TRUE;
}

RECT ClientFor(const Window& window, const RECT& window_rect) {
  // A minimized window has an empty client area, placed at its top left corner.
  if (window.style & WS_MINIMIZE) return RECT{window_rect.left, window_rect.top, window_rect.left, window_rect.top};
  return ClientFromWindowRect(window.style, window.ex_style, window_rect);
}

LRESULT NcCalcSize(Window* window, WPARAM wparam, LPARAM lparam) {
  if (!lparam) return 0;
  // wparam tells what lparam points to. In both layouts the window rectangle comes in and the
  // client rectangle replaces it in place.
  if (wparam) {
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
    params->rgrc[0] = ClientFor(*window, params->rgrc[0]);
  } else {
    auto* rect = reinterpret_cast<RECT*>(lparam);
    *rect = ClientFor(*window, *rect);
  }
  return 0;
}

LRESULT WindowPosChanging(Window* window, LPARAM lparam) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
  // The limits matter only when the size changes. The clamp writes into the caller's WINDOWPOS,
  // which is how the corrected size gets back to the sender.
  if (!pos || (pos->flags & SWP_NOSIZE) || !WantsMinMaxInfo(window->style)) return 0;
  ClampToMinMax(window, &pos->cx, &pos->cy);
  return 0;
}

// The cursor a non-client hit code shows.
LPCWSTR CursorForHit(int hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return IDC_SIZEWE;
    case HTTOP: case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

LRESULT SetCursorAnswer(Window* window, WPARAM wparam, LPARAM lparam) {
  if (window->IsChild() && window->parent && !window->parent->IsDesktop()) {
    // The parent is asked first, and a nonzero answer ends the matter: the cursor of this window's
    // class is then not applied.
    if (SendTo(window->parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
  }
  // Hit codes are signed. HTERROR is -2 and arrives as 0xFFFE, which without the SHORT cast would
  // read as 65534 and miss the test below.
  int hit = static_cast<SHORT>(LOWORD(lparam));
  UINT mouse = HIWORD(lparam);
  if (hit == HTERROR) {
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    HCURSOR cursor = window->window_class->cursor;
    // Without a class cursor the current one stays, and FALSE tells the sender that nothing was
    // set.
    if (!cursor) return FALSE;
    SetCursor(cursor);
    return TRUE;
  }
  SetCursor(SystemCursor(CursorForHit(hit)));
  return TRUE;
}

// The climb stops below the desktop with 0. A parent that also leaves the message to
// DefWindowProcW passes it on again, so it rises until a window answers it or the top is reached.
LRESULT ToParentOfChild(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!window->IsChild() || !window->parent || window->parent->IsDesktop()) return 0;
  return SendTo(window->parent, message, wparam, lparam);
}

LRESULT Print(Window* window, WPARAM dc, LPARAM flags) {
  if ((flags & PRF_CHECKVISIBLE) && !IsVisibleOnScreen(window)) return 0;
  // Each send can run code that destroys the window, so the reference is tested again before every
  // later step. Children come last so that they are drawn over the client area.
  WindowRef hold(window);
  if (flags & PRF_NONCLIENT) SendTo(window, WM_NCPAINT, 1, 0);
  if ((flags & PRF_ERASEBKGND) && hold.alive()) SendTo(window, WM_ERASEBKGND, dc, 0);
  if ((flags & PRF_CLIENT) && hold.alive()) SendTo(window, WM_PRINTCLIENT, dc, flags);
  if ((flags & PRF_CHILDREN) && hold.alive()) {
    for (WindowRef& child : ChildrenOf(window)) {
      // A child may have been destroyed while an earlier sibling printed. The flags go on
      // unchanged, so PRF_CHILDREN carries the printing down the whole tree.
      if (child.alive() && (child->style & WS_VISIBLE)) SendTo(child.get(), WM_PRINT, dc, flags);
    }
  }
  return 0;
}

LRESULT Paint(Window* window) {
  PAINTSTRUCT paint;
  // Beginning and ending the paint validates the update region even though nothing is drawn;
  // otherwise WM_PAINT would keep coming.
  BeginPaint(window->Handle(), &paint);
  EndPaint(window->Handle(), &paint);
  return 0;
}

// A released right button asks the window for its context menu at the screen point.
LRESULT RightButtonUp(Window* window, LPARAM lparam) {
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ClientToScreen(window->Handle(), &point);
  // Packs y above x in 16 bits each. The masks keep a negative y or x from spilling over: (-5, 10)
  // becomes 0x000AFFFB, which GET_X_LPARAM reads back as -5.
  const auto packed = static_cast<LPARAM>((static_cast<uint32_t>(point.y & 0xFFFF) << 16) |
                                          static_cast<uint32_t>(point.x & 0xFFFF));
  SendTo(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window->Handle()), packed);
  return 0;
}

LRESULT MouseActivate(Window* window, WPARAM wparam, LPARAM lparam) {
  // Zero means that there was no parent to ask or that it gave no answer, so the window is
  // activated by default.
  if (LRESULT answer = ToParentOfChild(window, WM_MOUSEACTIVATE, wparam, lparam)) return answer;
  return MA_ACTIVATE;
}

LRESULT Default(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: return NcCreate(window, lparam);
    case WM_NCCALCSIZE: return NcCalcSize(window, wparam, lparam);
    case WM_NCHITTEST: return NonClientHitTest(*window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_SETTEXT: return SetText(window, lparam);
    case WM_GETTEXT: return GetText(window, wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    case WM_CLOSE: DestroyWindow(window->Handle()); return 0;
    case WM_WINDOWPOSCHANGING: return WindowPosChanging(window, lparam);
    case WM_WINDOWPOSCHANGED:
      if (lparam) SendMoveAndSize(window, reinterpret_cast<const WINDOWPOS*>(lparam)->flags);
      return 0;
    case WM_SETCURSOR: return SetCursorAnswer(window, wparam, lparam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      return ToParentOfChild(window, message, wparam, lparam);
    case WM_MOUSEACTIVATE: return MouseActivate(window, wparam, lparam);
    case WM_RBUTTONUP: return RightButtonUp(window, lparam);
    case WM_GETDLGCODE: return 0;
    case WM_PRINT: return Print(window, wparam, lparam);
    case WM_NOTIFYFORMAT: return wparam == NF_QUERY || lparam == NF_QUERY ? NFR_UNICODE : 0;
    case WM_PAINT: return Paint(window);
    case WM_ERASEBKGND: return window->window_class->background ? 1 : 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
      // The low word is the activation state and the high word the minimized flag, so focus is
      // taken only by a window that becomes active and is not minimized.
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) SetFocus(window->Handle());
      return 0;
    case WM_CANCELMODE:
      // Releases only this window's own capture, so cancelling one window does not break a drag in
      // another.
      if (GetCapture() == window->Handle()) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF063
      // still matches SC_CLOSE, 0xF060. Sending WM_CLOSE lets the window procedure refuse.
      if ((wparam & 0xFFF0) == SC_CLOSE) SendTo(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_INPUTLANGCHANGEREQUEST:
      ActivateKeyboardLayout(reinterpret_cast<HKL>(lparam), 0);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    default:
      return 0;
  }
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* window = LiveWindow(hwnd);
  // The helpers above use the window pointer unchecked and rely on this test; a handle without a
  // live window gets 0.
  if (!window) return 0;
  // The messages of a move come by the hundred in a scroll step: answered before the switch.
  if (message == WM_MOVE) return 0;
  // The same answer as the case in Default, so a change to one must be made in the other.
  if (message == WM_WINDOWPOSCHANGED) {
    if (lparam) SendMoveAndSize(window, reinterpret_cast<const WINDOWPOS*>(lparam)->flags);
    return 0;
  }
  return Default(window, message, wparam, lparam);
}
