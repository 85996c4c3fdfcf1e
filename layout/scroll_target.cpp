// Where a scroll code takes the view: the step sizes, the range of each bar, clamping and
// snapping, and the scroll bar records (see scrolling.h).
#include <algorithm>
#include <numeric>

#include "core/editor_instance.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Turns a scroll code into a position in stages: read the bar's geometry from the instance,
// compute a raw target in 64 bits, clamp it, then snap it down. A changed result is written to the
// scroll bar, but scroll_x and scroll_y are left for the caller to store, so old and new positions
// can still be compared. The caret codes use CaretRectTwips, which answers in document twips like
// the positions. A stored zoom of 0 counts as 100.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

struct BarGeometry {
  int32_t step;      // o: the unit every result is a multiple of
  int32_t margin;    // u: what a caret target keeps in view before it
  int32_t start;     // range
  int32_t end;
  int32_t position;  // the current one
  bool scrolls;      // false: a page-view page that fits cannot move
};

BarGeometry Vertical(HDC dc, const CEditorInstance* instance) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  return BarGeometry{PixelsToTwips(1, dpi, Zoom(instance)), PixelsToTwips(10, dpi, Zoom(instance)), 0,
                     instance->document_height, instance->scroll_y, true};
}

// Page view widens the range by kPageViewMargin on both sides: a document 12000 wide runs from
// -567 to 12567 and moves only when the page is narrower than those 13134 twips.
BarGeometry Horizontal(HDC dc, const CEditorInstance* instance, int32_t page) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int unit = dpi * Zoom(instance);
  BarGeometry g{MulDiv(instance->scroll_snap_step, kTwipsPerInchAtZoom, unit), MulDiv(10, kTwipsPerInchAtZoom, unit),
                0, instance->document_width, instance->scroll_x, true};
  if ((instance->view_mode & kViewModePage) != 0) {
    g.start = -kPageViewMargin;
    g.end = SaturateToInt32(int64_t{instance->document_width} + kPageViewMargin);
    g.scrolls = g.end - g.start > page;
  }
  return g;
}

// Rounds down to a multiple of the step (toward minus infinity for negative values).
int32_t SnapDown(int32_t value, int32_t step) {
  if (step <= 1) return value;
  int32_t snapped = value / step * step;
  // Division truncates toward zero, so a negative value may need one step more: -7 with step 5
  // first gives -5, then -10.
  if (snapped > value) snapped -= step;
  return snapped;
}

// Scroll messages carry only 16 bits of the thumb position, so the full value is read from the
// bar. Without that bar in the view mode, or when the query fails, the current position stands in
// for it.
int32_t TrackPosition(HWND window, int bar, const CEditorInstance* instance, int32_t position) {
  const uint16_t allowed = bar == SB_VERT ? kViewVerticalBar : kViewHorizontalBar;
  if ((instance->view_mode & allowed) == 0) return position;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &info) ? info.nTrackPos : position;
}

int32_t CaretTarget(int code, int32_t start, int32_t size, const BarGeometry& g, int32_t page, int32_t line,
                    int32_t page_step) {
  if (code == kScrollCaretFromBelow || code == kScrollRectFromBelow) {
    // Puts the lower edge page_step below the view's top. With page 3000 and page_step 2700, a
    // rectangle from 5000 to 5240 gives 2540, which leaves 300 twips visible beneath it.
    int32_t target = start + size - page_step;
    // A rectangle taller than page_step would lose its top this way, so its top is shown instead,
    // with the margin above it.
    if (start < target || target + page < start + size) target = start - g.margin;
    return target;
  }
  return start - line + page < start + size ? start - g.margin : start - line;
}

}  // namespace

int ComputeScrollSnapStep(int resolution, int zoom) {
  if (zoom < 101 || zoom > 799 || resolution <= 0) return 1;
  // One pixel is kTwipsPerInchAtZoom / product twips, so product / gcd is the fewest pixels that
  // make whole twips.
  const int64_t product = int64_t{resolution} * zoom;
  const int64_t a = product / std::gcd(int64_t{kTwipsPerInchAtZoom}, product);
  return a <= 20 ? static_cast<int>(a) : 5;
}

int32_t SnapStepTwips(HDC dc, const CEditorInstance* instance) {
  const int unit = GetEffectiveDpi(dc, instance, LOGPIXELSX) * Zoom(instance);
  return std::max(1, MulDiv(instance->scroll_snap_step, kTwipsPerInchAtZoom, unit));
}

RECT CaretRectTwips(HWND window, const CEditorInstance* instance) {
  if (instance->active_object_window != nullptr && IsWindow(instance->active_object_window)) {
    RECT rect{};
    GetWindowRect(instance->active_object_window, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    HDC dc = GetDC(window);
    const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
    const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    if (dc != nullptr) ReleaseDC(window, dc);
    ClientRectToTwips(&rect, instance, dpi_x, dpi_y);
    // Scroll positions are in document twips, so the vertical scroll is added back to the client
    // coordinates.
    rect.top = SaturateToInt32(int64_t{rect.top} + instance->scroll_y);
    rect.bottom = SaturateToInt32(int64_t{rect.bottom} + instance->scroll_y);
    return rect;
  }
  const CaretPosition caret = instance->caret;
  const int32_t top = SaturateToInt32(int64_t{caret.y} + instance->caret_top_offset);
  return RECT{caret.x, top, SaturateToInt32(int64_t{caret.x} + 1),
              SaturateToInt32(int64_t{top} + instance->caret_height)};
}

int32_t ComputeScrollTarget(HWND window, HDC dc, int bar, int32_t page, CEditorInstance* instance, int code,
                            int32_t value, const RECT* rect) {
  const bool vertical = bar == SB_VERT;
  BarGeometry g = vertical ? Vertical(dc, instance) : Horizontal(dc, instance, page);
  if (g.step < 2) g.step = 1;
  if (!g.scrolls || g.start == g.end) return g.position;
  const bool small = page < 2 * std::max(g.step, kMinimumLineStep);
  const int32_t line = small ? page / 2 : std::max(g.step, kMinimumLineStep);
  const int32_t page_step = small ? page / 2 : page - line;
  int64_t target = g.position;
  switch (code) {
    case SB_LINEUP: target = int64_t{g.position} - line; break;
    case SB_LINEDOWN: target = int64_t{g.position} + line; break;
    case SB_PAGEUP: target = int64_t{g.position} - page_step; break;
    case SB_PAGEDOWN: target = int64_t{g.position} + page_step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = TrackPosition(window, bar, instance, g.position); break;
    case SB_TOP: target = g.start; break;
    case SB_BOTTOM: target = g.end; break;
    case kScrollCaretFromBelow:
    case kScrollCaretFromAbove:
    case kScrollRectFromBelow:
    case kScrollRectFromAbove: {
      const bool own = code == kScrollCaretFromBelow || code == kScrollCaretFromAbove;
      if (!own && rect == nullptr) break;
      const RECT r = own ? CaretRectTwips(window, instance) : *rect;
      const int32_t start = vertical ? r.top : r.left;
      const int32_t size = vertical ? r.bottom - r.top : r.right - r.left;
      target = CaretTarget(code, start, size, g, page, line, page_step);
      break;
    }
    case kScrollForwardBy: target = int64_t{g.position} + value; break;
    case kScrollBackBy: target = int64_t{g.position} - value; break;
    case kScrollToPosition: target = value; break;
    default: break;
  }
  // The upper limit is applied last and wins: height 2000 with page 3000 gives -1000, which the
  // next line lifts to 0. With height 10000, SB_BOTTOM ends at 7000.
  target = std::min(std::max<int64_t>(g.start, target), int64_t{g.end} - page);
  if ((vertical || (instance->view_mode & kViewModePage) == 0) && target <= 0) target = 0;
  int32_t result = SaturateToInt32(target);
  // An unchanged position is returned unsnapped and the bar is left alone. Snapping follows
  // clamping because rounding down cannot pass the upper limit again.
  if (result != g.position) {
    result = SnapDown(result, g.step);
    SetScrollPosAndPage(window, bar, result, page, TRUE);
  }
  return result;
}

void SetScrollBarInfo(HWND window, int bar, int32_t position, int32_t minimum, int32_t maximum, int32_t page,
                      BOOL redraw) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, minimum, maximum, static_cast<UINT>(std::max(page, 0)), position, 0};
  (void)SetScrollInfo(window, bar, &info, redraw);
}

void SetScrollPosAndPage(HWND window, int bar, int32_t position, int32_t page, BOOL redraw) {
  // nPage is unsigned, so a negative page must become 0 first. The zeros for the range are not
  // read with these flags.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS | SIF_PAGE, 0, 0, static_cast<UINT>(std::max(page, 0)), position, 0};
  (void)SetScrollInfo(window, bar, &info, redraw);
}

}  // namespace qd
