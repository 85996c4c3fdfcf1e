// "ScrollBar": a scroll bar control (SBS_VERT or SBS_HORZ) and GetScrollBarInfo for it and for
// the standard bars of windows.
//
// The control's range, page and position are its SB_CTL bar (SetScrollInfo with SB_CTL, or
// the SBM_ messages). A click sends WM_VSCROLL (WM_HSCROLL) to the parent with the control
// as lParam: on an arrow a line, beside the thumb a page; a thumb drag sends SB_THUMBTRACK
// while moving and SB_THUMBPOSITION when let go. Geometry: the arrows are as long as the bar
// is wide (SM_CYVSCROLL at most half the length); the thumb is proportional to the page, at
// least 8 pixels, an arrow's length when the page is 0.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

// Turns mouse and keyboard input on a scroll bar control into scroll requests to its parent. The
// control never moves its own position on input: the parent answers by setting it, and the next
// geometry reflects that. Measure derives arrows and thumb from the stored range, page and
// position; painting, hit testing and GetScrollBarInfo all use it, and PositionForThumb reverses
// it during a drag. The per-window state links the messages of one drag: a press sets it, moves
// read it and the release clears it.
struct ScrollBarControlState {
  // True from a button press until its release, also for presses on the arrows or beside the
  // thumb.
  bool captured = false;
  int grab = -1;  // pointer minus thumb start while the thumb is dragged
  bool focused = false;
};

// Pixel offsets along the bar, the same for vertical and horizontal bars.
struct BarGeometry {
  int length = 0;  // along the bar
  int arrow = 0;
  int thumb_top = 0;  // from the bar's start
  int thumb_bottom = 0;
};

bool IsVertical(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// With length 200, breadth 17, range 0 to 99 and page 10, the arrows take 17 each, the track is
// 166 and the thumb MulDiv(166, 10, 100) = 17. The last position is 90, where the offset is 149
// and the thumb spans 166 to 183, right up to the second arrow.
BarGeometry Measure(int length, int breadth, HWND owner, int bar) {
  BarGeometry g;
  g.length = length;
  g.arrow = std::min(breadth > 0 ? breadth : GetSystemMetrics(SM_CYVSCROLL), length / 2);
  // Zeroed first, so a bar whose data can't be read measures as range 0 to 0 with page 0.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(owner, bar, &info);
  const int track = std::max(0, length - 2 * g.arrow);
  const int span = info.nMax - info.nMin + 1;
  int thumb = info.nPage == 0 ? g.arrow : (span > 0 ? MulDiv(track, static_cast<int>(info.nPage), span) : track);
  // The lower bound shrinks with the track, because std::clamp needs its low bound not to exceed
  // the high one.
  thumb = std::clamp(thumb, std::min(8, track), track);
  // A page covers several positions, so the last reachable one is nMax less page - 1.
  const int last = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
  const int range = last - info.nMin;
  const int offset = range > 0 ? MulDiv(track - thumb, info.nPos - info.nMin, range) : 0;
  g.thumb_top = g.arrow + offset;
  g.thumb_bottom = g.thumb_top + thumb;
  return g;
}

// Measured afresh for each message, so a range or position the parent changes in mid-drag takes
// effect at the next move.
BarGeometry ControlGeometry(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool vertical = IsVertical(hwnd);
  return Measure(vertical ? client.bottom : client.right, vertical ? client.right : client.bottom, hwnd, SB_CTL);
}

// The position travels in the upper 16 bits of wParam, so 70000 arrives as 4464.
void Send(HWND hwnd, WORD request, int position) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  SendMessageW(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, static_cast<WORD>(position)),
               reinterpret_cast<LPARAM>(hwnd));
}

// The reverse of Measure's offset: in its example 149 pixels are free, so a thumb start of 62
// gives MulDiv(90, 45, 149) = 27. Dragging past either end is clamped to the first or last
// position.
int PositionForThumb(HWND hwnd, const BarGeometry& g, int thumb_start) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, SB_CTL, &info);
  const int free = g.length - 2 * g.arrow - (g.thumb_bottom - g.thumb_top);
  // A thumb that fills the track can't be dragged, so the position stays as it is.
  if (free <= 0) return info.nPos;
  const int last = info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
  return std::clamp(info.nMin + MulDiv(last - info.nMin, thumb_start - g.arrow, free), info.nMin, last);
}

void Paint(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillColour(dc, client, GetSysColor(COLOR_BTNFACE));
  const BarGeometry g = ControlGeometry(hwnd);
  RECT thumb = IsVertical(hwnd) ? RECT{client.left, g.thumb_top, client.right, g.thumb_bottom}
                                : RECT{g.thumb_top, client.top, g.thumb_bottom, client.bottom};
  FillColour(dc, thumb, GetSysColor(COLOR_SCROLLBAR));
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = ControlStateFor<ScrollBarControlState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
      // Starts with range, page and position all 0, so the thumb can't move until a range is set.
      SetScrollInfo(hwnd, SB_CTL, &info, FALSE);
      return 0;
    }
    case SBM_SETPOS: {
      const int old = GetScrollPos(hwnd, SB_CTL);
      SetScrollPos(hwnd, SB_CTL, static_cast<int>(wparam), lparam != 0);
      return old;
    }
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wparam), static_cast<int>(lparam), FALSE);
      return GetScrollPos(hwnd, SB_CTL);
    case SBM_GETRANGE:
      // Nothing is written unless both pointers are given.
      if (wparam != 0 && lparam != 0) GetScrollRange(hwnd, SB_CTL, reinterpret_cast<LPINT>(wparam), reinterpret_cast<LPINT>(lparam));
      return 0;
    case SBM_SETSCROLLINFO: return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lparam), wparam != 0);
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lparam));
    case SBM_GETSCROLLBARINFO: return GetScrollBarInfo(hwnd, OBJID_CLIENT, reinterpret_cast<PSCROLLBARINFO>(lparam));
    // Keeps a dialog from taking the arrow keys to move the focus, so they reach WM_KEYDOWN below.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0 && GetFocus() != hwnd) SetFocus(hwnd);
      const BarGeometry g = ControlGeometry(hwnd);
      const int at = IsVertical(hwnd) ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
      // With the capture, moves and the release arrive even when the pointer leaves the control.
      // Capture and flag are set before Send, which runs the parent's code.
      SetCapture(hwnd);
      state->captured = true;
      // With the 200 pixel bar at position 0 the thumb lies at 17 to 34: a press at 10 scrolls a
      // line up, at 190 a line down and at 60 a page down. A press at 25 sends nothing and starts
      // a drag with grab 8.
      if (at < g.arrow) Send(hwnd, SB_LINEUP, 0);
      else if (at >= g.length - g.arrow) Send(hwnd, SB_LINEDOWN, 0);
      else if (at < g.thumb_top) Send(hwnd, SB_PAGEUP, 0);
      else if (at >= g.thumb_bottom) Send(hwnd, SB_PAGEDOWN, 0);
      else state->grab = at - g.thumb_top;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (state->captured && state->grab >= 0) {
        const BarGeometry g = ControlGeometry(hwnd);
        const int at = IsVertical(hwnd) ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
        // Subtracting the grab offset keeps the thumb from jumping to the pointer when the drag
        // starts.
        Send(hwnd, SB_THUMBTRACK, PositionForThumb(hwnd, g, at - state->grab));
      }
      return 0;
    case WM_LBUTTONUP:
      // A release without a press on this control sends nothing. After a drag the final
      // SB_THUMBPOSITION goes out before SB_ENDSCROLL, which also ends arrow and page clicks.
      if (state->captured) {
        if (state->grab >= 0) {
          const BarGeometry g = ControlGeometry(hwnd);
          const int at = IsVertical(hwnd) ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
          Send(hwnd, SB_THUMBPOSITION, PositionForThumb(hwnd, g, at - state->grab));
        }
        state->grab = -1;
        state->captured = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (IsWindow(hwnd)) Send(hwnd, SB_ENDSCROLL, 0);
      }
      return 0;
    case WM_KEYDOWN:
      switch (wparam) {
        // Both arrow pairs work whatever the bar's direction.
        case VK_UP:
        case VK_LEFT: Send(hwnd, SB_LINEUP, 0); return 0;
        case VK_DOWN:
        case VK_RIGHT: Send(hwnd, SB_LINEDOWN, 0); return 0;
        case VK_PRIOR: Send(hwnd, SB_PAGEUP, 0); return 0;
        case VK_NEXT: Send(hwnd, SB_PAGEDOWN, 0); return 0;
        case VK_HOME: Send(hwnd, SB_TOP, 0); return 0;
        case VK_END: Send(hwnd, SB_BOTTOM, 0); return 0;
        default: return 0;
      }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    // Reports the background as erased, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, dc); });
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info) {
  if (!IsWindow(hwnd) || info == nullptr || info->cbSize != sizeof(SCROLLBARINFO)) return FALSE;
  // Saved across the clearing, so fields not set below read as zero while the caller's size stays.
  const DWORD cb = info->cbSize;
  *info = SCROLLBARINFO{};
  info->cbSize = cb;
  BarGeometry g;
  if (object == OBJID_CLIENT) {
    WCHAR name[16];
    GetClassNameW(hwnd, name, 16);
    // OBJID_CLIENT is answered only for the control's own class, as the SB_CTL data of other
    // windows describes no control.
    if (std::u16string(name) != u"ScrollBar") return FALSE;
    GetWindowRect(hwnd, &info->rcScrollBar);
    g = ControlGeometry(hwnd);
  } else if (object == OBJID_VSCROLL || object == OBJID_HSCROLL) {
    const bool vertical = object == OBJID_VSCROLL;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    RECT client;
    GetClientRect(hwnd, &client);
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    OffsetRect(&client, corner.x, corner.y);
    if (vertical) {
      info->rcScrollBar = RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    } else {
      info->rcScrollBar = RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    // A bar the window's style doesn't show still succeeds, reported as invisible with an empty
    // rectangle and zero geometry.
    if ((style & (vertical ? WS_VSCROLL : WS_HSCROLL)) == 0) {
      info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
      info->rcScrollBar.right = info->rcScrollBar.left;
      info->rcScrollBar.bottom = info->rcScrollBar.top;
      return TRUE;
    }
    const int length = vertical ? info->rcScrollBar.bottom - info->rcScrollBar.top
                                : info->rcScrollBar.right - info->rcScrollBar.left;
    // These metrics are the arrow's length along each bar, which Measure takes from its breadth
    // argument.
    const int breadth = vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
    g = Measure(length, breadth, hwnd, vertical ? SB_VERT : SB_HORZ);
  } else {
    return FALSE;
  }
  // Offsets from the bar's start, unlike rcScrollBar, which is in screen coordinates.
  info->dxyLineButton = g.arrow;
  info->xyThumbTop = g.thumb_top;
  info->xyThumbBottom = g.thumb_bottom;
  return TRUE;
}
