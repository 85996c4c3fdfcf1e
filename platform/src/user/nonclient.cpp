// The non-client geometry of DefWindowProcW: WM_NCCALCSIZE and WM_NCHITTEST.
#include "user/nonclient.h"

#include "user/window.h"
#include "user/window_geometry.h"

namespace qdwin::user {
namespace {

// Works out from style bits and system metrics how thick a window's borders are, where its client
// area lies, and which part of the window a screen point hits. FrameWidth is the common base:
// FrameInsets adds the caption to it, ClientFromWindowRect subtracts those insets and the scroll
// bars, and NonClientHitTest compares points with the same widths. A change to a width therefore
// moves layout and hit testing together.
bool HasSizingFrame(DWORD style) { return (style & WS_THICKFRAME) != 0; }
bool HasDialogFrame(DWORD style, DWORD ex_style) {
  return (style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0;
}

// One base frame applies, the sizing frame before the dialog frame before the thin border; the
// extended edges are then added on top. WS_CAPTION contains WS_DLGFRAME, so a captioned window
// without a sizing frame gets the dialog width.
int FrameWidth(DWORD style, DWORD ex_style) {
  int width = 0;
  if (HasSizingFrame(style)) width = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  else if (HasDialogFrame(style, ex_style)) width = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) width = GetSystemMetrics(SM_CXBORDER);
  if (ex_style & WS_EX_CLIENTEDGE) width += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) width += GetSystemMetrics(SM_CXBORDER);
  return width;
}

// A bar that is not shown keeps an empty rectangle, which PtInRect never matches.
struct ScrollBarRects {
  RECT vertical{};
  RECT horizontal{};
  RECT corner{};
};

// Where the shown scroll bars sit: beside the client rectangle, whatever WM_NCCALCSIZE made of it.
ScrollBarRects ScrollBarsOf(DWORD style, DWORD ex_style, const RECT& client) {
  ScrollBarRects bars;
  int width = GetSystemMetrics(SM_CXVSCROLL), height = GetSystemMetrics(SM_CYHSCROLL);
  if (style & WS_VSCROLL) {
    bars.vertical = (ex_style & WS_EX_LEFTSCROLLBAR)
                        ? RECT{client.left - width, client.top, client.left, client.bottom}
                        : RECT{client.right, client.top, client.right + width, client.bottom};
  }
  if (style & WS_HSCROLL) {
    bars.horizontal = RECT{client.left, client.bottom, client.right, client.bottom + height};
    if (style & WS_VSCROLL) {
      // The corner exists only with both bars. For a client of (10, 10)-(110, 90) and bars 17
      // thick on the right and bottom, it is (110, 90)-(127, 107).
      bars.corner = RECT{bars.vertical.left, client.bottom, bars.vertical.right, client.bottom + height};
    }
  }
  return bars;
}

// Expects a point already known to lie in the frame band, which is why the last line needs to tell
// only left from right. Top and bottom are tested first so the corners win over the plain sides.
LRESULT FrameHitTest(const Window& window, const RECT& outer, POINT p) {
  if (!HasSizingFrame(window.style)) return HTBORDER;
  int edge = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  bool left = p.x < outer.left + edge, right = p.x >= outer.right - edge;
  bool top = p.y < outer.top + edge, bottom = p.y >= outer.bottom - edge;
  if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  return left ? HTLEFT : HTRIGHT;
}

}  // namespace

RECT FrameInsets(DWORD style, DWORD ex_style) {
  int width = FrameWidth(style, ex_style);
  RECT insets{width, width, width, width};
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; either alone is no caption, so both must be
  // set.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    insets.top += GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  return insets;
}

RECT ClientFromWindowRect(DWORD style, DWORD ex_style, const RECT& window_rect) {
  RECT insets = FrameInsets(style, ex_style);
  RECT client{window_rect.left + insets.left, window_rect.top + insets.top,
              window_rect.right - insets.right, window_rect.bottom - insets.bottom};
  // A window smaller than its frame gets an empty client area, never an inverted one.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  int bar_width = GetSystemMetrics(SM_CXVSCROLL);
  // A bar takes space only where it fits. A 200 by 100 window with insets of 8, and 31 on top, has
  // the client (8, 31)-(192, 92); a right bar 17 wide moves its right edge to 175.
  if ((style & WS_VSCROLL) && client.right - client.left >= bar_width) {
    if (ex_style & WS_EX_LEFTSCROLLBAR) client.left += bar_width;
    else client.right -= bar_width;
  }
  int bar_height = GetSystemMetrics(SM_CYHSCROLL);
  if ((style & WS_HSCROLL) && client.bottom - client.top >= bar_height) client.bottom -= bar_height;
  return client;
}

LRESULT NonClientHitTest(const Window& window, POINT screen) {
  RECT outer = ScreenWindowRect(window);
  if (!PtInRect(&outer, screen)) return HTNOWHERE;
  RECT client = ScreenClientRect(window);
  // The client area is tested before the bars and the frame, so it wins wherever they overlap.
  if (PtInRect(&client, screen)) return HTCLIENT;
  ScrollBarRects bars = ScrollBarsOf(window.style, window.ex_style, client);
  if (PtInRect(&bars.corner, screen)) return HasSizingFrame(window.style) ? HTBOTTOMRIGHT : HTNOWHERE;
  if (PtInRect(&bars.vertical, screen)) return HTVSCROLL;
  if (PtInRect(&bars.horizontal, screen)) return HTHSCROLL;
  RECT insets = FrameInsets(window.style, window.ex_style);
  int frame = FrameWidth(window.style, window.ex_style);
  bool in_frame = screen.x < outer.left + frame || screen.x >= outer.right - frame ||
                  screen.y < outer.top + frame || screen.y >= outer.bottom - frame;
  if (in_frame) {
    if (window.ex_style & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
      // The edges sit inside the frame; only the frame proper sizes the window.
      int edge = frame - ((window.ex_style & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) -
                 ((window.ex_style & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
      bool in_outer = screen.x < outer.left + edge || screen.x >= outer.right - edge ||
                      screen.y < outer.top + edge || screen.y >= outer.bottom - edge;
      // With a sizing frame of 8 and a client edge of 2, `frame` is 10 and `edge` 8: a point 9
      // pixels in from the left, away from the other sides, is on the sunken edge and gives
      // HTBORDER, not a sizing code.
      if (!in_outer) return HTBORDER;
    }
    return FrameHitTest(window, outer, screen);
  }
  // Frame points have returned already, so what remains above the top inset is the caption strip.
  if (screen.y < outer.top + insets.top) return HTCAPTION;
  return HTNOWHERE;
}

}  // namespace qdwin::user
