/*
 * Works out how much room the border, view margins and scroll bars take around the text, and
 * applies it to the window. GetFrameInsets builds on GetBorderSize and serves two opposite uses:
 * ContentSizeToWindowSize adds the insets to a content size, and CalcFrameClientRect takes them
 * off the client rectangle. RecomputeFrame makes Windows ask for that rectangle again. A stored
 * zoom of 0 counts as 100. DrawRoundedFrame stands apart and paints from its arguments alone.
 */
#include "core/window_frame.h"

#include "core/instance_access.h"
#include "core/window_helpers.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint16_t kViewWantsVerticalBar = 0x2;
constexpr uint16_t kViewWantsHorizontalBar = 0x1;
constexpr int kFramePenTwips = 15;

// The window's own DC for the duration of a computation when the caller has none.
class FrameDc {
 public:
  FrameDc(HDC dc, HWND window) : dc_(dc), window_(window) {
    if (!dc_ && window_) {
      dc_ = GetDC(window_);
      // Only a DC obtained here is released; one passed in stays the caller's.
      owned_ = dc_ != nullptr;
    }
  }
  ~FrameDc() {
    if (owned_) ReleaseDC(window_, dc_);
  }
  FrameDc(const FrameDc&) = delete;
  FrameDc& operator=(const FrameDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HWND window_;
  bool owned_ = false;
};

int32_t DpiOf(HDC dc, const CEditorInstance* instance, int index) {
  const int dpi = dc ? GetEffectiveDpi(dc, instance, index) : 0;
  return dpi > 0 ? dpi : 96;
}

bool UsesSystemBorder(uint16_t view) {
  return ((view & kViewVerticalScrolling) && (view & kViewWantsVerticalBar)) ||
         ((view & kViewHorizontalScrolling) && (view & kViewWantsHorizontalBar));
}

}  // namespace

SizePair GetBorderSize(const CEditorInstance* instance, HDC dc) {
  const SizePair system = {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  // Tested before the border style, so a window with such a scroll bar gets the system border even
  // when kStyleBorder is off.
  if (UsesSystemBorder(instance->view_mode)) return system;
  if (!(instance->style_options & kStyleBorder)) return {0, 0};
  if (instance->border_width == 0) return system;
  int32_t twips = instance->border_width;
  // Tripled while still in twips, before the conversion to whole pixels: 20 becomes 60.
  if (instance->behaviour_options2 & kBehaviour2ThickBorder) twips *= 3;
  const int zoom = instance->zoom ? instance->zoom : 100;
  return {TwipsToPixels(twips, DpiOf(dc, instance, LOGPIXELSX), zoom),
          TwipsToPixels(twips, DpiOf(dc, instance, LOGPIXELSY), zoom)};
}

RECT GetFrameInsets(const CEditorInstance* instance, HDC dc) {
  const SizePair border = GetBorderSize(instance, dc);
  const int zoom = instance->zoom ? instance->zoom : 100;
  const int32_t dpi_x = DpiOf(dc, instance, LOGPIXELSX);
  const int32_t dpi_y = DpiOf(dc, instance, LOGPIXELSY);
  RECT insets;
  insets.left = border.cx + TwipsToPixels(instance->frame_margins[0], dpi_x, zoom);
  insets.top = border.cy + TwipsToPixels(instance->frame_margins[1], dpi_y, zoom);
  insets.right = border.cx + TwipsToPixels(instance->frame_margins[2], dpi_x, zoom);
  insets.bottom = border.cy + TwipsToPixels(instance->frame_margins[3], dpi_y, zoom);
  return insets;
}

SizePair ContentSizeToWindowSize(HDC dc, const CEditorInstance* instance, SizePair twips) {
  const int zoom = instance->zoom ? instance->zoom : 100;
  const int32_t dpi_x = DpiOf(dc, instance, LOGPIXELSX);
  const int32_t dpi_y = DpiOf(dc, instance, LOGPIXELSY);
  SizePair size = twips;
  if (size.cx != 0 && size.cy != 0) {
    size.cx = TwipsToPixels(size.cx, dpi_x, zoom);
    size.cy = TwipsToPixels(size.cy, dpi_y, zoom);
  }
  if (instance->view_mode & kViewVerticalScrolling) size.cx += GetSystemMetricDpiAware(SM_CXVSCROLL, static_cast<UINT>(dpi_x));
  if (instance->view_mode & kViewHorizontalScrolling) size.cy += GetSystemMetricDpiAware(SM_CYHSCROLL, static_cast<UINT>(dpi_y));
  size.cx += 1;
  size.cy += 1;
  const RECT insets = GetFrameInsets(instance, dc);
  size.cx += insets.left + insets.right;
  size.cy += insets.top + insets.bottom;
  return size;
}

LRESULT CalcFrameClientRect(HWND window, WPARAM wparam, LPARAM lparam) {
  // The default handling runs first, so the insets come off the client area it leaves.
  const LRESULT answer = DefWindowProcW(window, WM_NCCALCSIZE, wparam, lparam);
  if (lparam == 0) return answer;
  RECT insets = {};
  {
    LockedInstance instance(window);
    if (!instance) return answer;
    FrameDc dc(nullptr, window);
    insets = GetFrameInsets(instance.get(), dc.get());
  }
  // Both forms of the request begin with the client rectangle.
  auto* client = reinterpret_cast<RECT*>(lparam);
  RECT shrunk = {client->left + insets.left, client->top + insets.top, client->right - insets.right,
                 client->bottom - insets.bottom};
  // All or nothing: a client 100 wide with left and right insets of 60 and 50 would run from 60 to
  // 50, so the default rectangle is kept in both directions.
  if (shrunk.right > shrunk.left && shrunk.bottom > shrunk.top) *client = shrunk;
  return answer;
}

void RecomputeFrame(HWND window, bool redraw) {
  // Position, size and z-order are left alone, so the zeros passed below are ignored.
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although the size stays the same.
  UINT flags = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!redraw) flags |= SWP_NOREDRAW;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
}

void DrawRoundedFrame(HDC dc, const RECT& rect, int tail, COLORREF fill, COLORREF line, int zoom) {
  HBRUSH brush = CreateSolidBrush(fill);
  const RECT strip = {rect.left, rect.top + tail, rect.left + tail, rect.bottom - tail};
  FillRect(dc, &strip, brush);
  const int pen_width = MulDiv(kFramePenTwips, zoom > 0 ? zoom : 100, 100);
  HPEN pen = CreatePen(PS_SOLID, pen_width, line);
  // The tail is first filled without an outline; its two outer edges are drawn as lines
  // afterwards, which leaves no line where it meets the strip.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  const POINT corners[3] = {{rect.left, rect.bottom - tail}, {rect.left, rect.bottom}, {rect.left + tail, rect.bottom - tail}};
  Polygon(dc, corners, 3);
  SelectObject(dc, pen);
  MoveToEx(dc, rect.left, rect.top + tail, nullptr);
  LineTo(dc, rect.left, rect.bottom);
  LineTo(dc, rect.left + tail, rect.bottom - tail);
  const int saved = SaveDC(dc);
  // Keeps RoundRect out of the strip, so that its left edge and lower left corner do not cover the
  // join with the tail. For a rect of 0, 0, 200, 100 and a tail of 10, the strip runs from 0 to 10
  // across and 10 to 90 down, and the bubble ends at 90.
  ExcludeClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom - tail, 2 * tail, 2 * tail);
  RestoreDC(dc, saved);
  // The old objects go back first, because a pen or brush must not be deleted while it is
  // selected.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace qd
