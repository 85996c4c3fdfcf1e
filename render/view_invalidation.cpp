// Invalidation of view parts in client pixels, from document twips.
#include "render/view_invalidation.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint32_t kStyleBorder = 0x8;
constexpr uint32_t kStyleNoFrameOutline = 0x40000;

struct Scale {
  int dpi_x;
  int dpi_y;
  int zoom;
};

// A temporary DC is fetched when the caller has none, and only that one is released; a caller's DC
// stays its own. A stored zoom of 0 counts as 100 per cent.
Scale ScaleOf(HWND window, HDC dc, const CEditorInstance* instance) {
  HDC used = dc != nullptr ? dc : GetDC(window);
  Scale scale{GetEffectiveDpi(used, instance, LOGPIXELSX), GetEffectiveDpi(used, instance, LOGPIXELSY),
              instance->zoom != 0 ? instance->zoom : 100};
  if (dc == nullptr && used != nullptr) ReleaseDC(window, used);
  return scale;
}

// Position and scroll offset are converted separately and then subtracted, so every y shifts by
// the same whole number of pixels. At 96 dpi and 100 per cent, y 1500 with scroll 300 gives 100 -
// 20 = 80. The subtraction is 64-bit so that extreme values saturate instead of overflowing.
int32_t ClientY(const Scale& scale, const CEditorInstance* instance, int32_t y) {
  return SaturateToInt32(static_cast<int64_t>(TwipsToPixels(y, scale.dpi_y, scale.zoom)) -
                         TwipsToPixels(instance->scroll_y, scale.dpi_y, scale.zoom));
}

int32_t ClientX(const Scale& scale, const CEditorInstance* instance, int32_t x) {
  return SaturateToInt32(static_cast<int64_t>(TwipsToPixels(x, scale.dpi_x, scale.zoom)) -
                         TwipsToPixels(instance->scroll_x, scale.dpi_x, scale.zoom));
}

// Callers may pass rectangles reaching outside the window; what lies wholly outside the client
// area asks for no redraw.
void Redraw(HWND window, CEditorInstance* instance, RECT rect) {
  if ((instance->style_options & kStyleNoDisplay) != 0) return;
  RECT client{};
  GetClientRect(window, &client);
  RECT clipped{};
  if (!IntersectRect(&clipped, &rect, &client)) return;
  (void)RedrawControl(window, &clipped, instance);
}

}  // namespace

void InvalidateYBand(HWND window, HDC dc, CEditorInstance* instance, int32_t top, int32_t bottom) {
  if (top >= bottom) return;
  const Scale scale = ScaleOf(window, dc, instance);
  RECT rect{};
  // Supplies the left and right edges; top and bottom are replaced below.
  GetClientRect(window, &rect);
  rect.top = ClientY(scale, instance, top);
  rect.bottom = ClientY(scale, instance, bottom);
  // Two pixels of margin on every side; whatever passes the client edge is cut off again in
  // Redraw.
  InflateRect(&rect, 2, 2);
  Redraw(window, instance, rect);
}

void InvalidateLineRange(HWND window, HDC dc, CEditorInstance* instance, const CTextBlock* block, int32_t first,
                         int32_t last, bool full_width) {
  // Line numbers are 1-based and inclusive. A range that does not fit the block is ignored as a
  // whole, which keeps block->Line within its lines.
  if (first < 1 || last < first || last > block->line_count) return;
  // Inverted extremes, so the first line replaces all four; the check above guarantees at least
  // one line.
  int64_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (int32_t index = first; index <= last; ++index) {
    const LineEntry& line = block->Line(static_cast<uint32_t>(index));
    left = std::min<int64_t>(left, line.box_left);
    right = std::max<int64_t>(right, static_cast<int64_t>(line.box_left) + line.box_width);
    top = std::min<int64_t>(top, line.top);
    bottom = std::max<int64_t>(bottom, static_cast<int64_t>(line.top) + line.height);
  }
  const Scale scale = ScaleOf(window, dc, instance);
  // Line tops are relative to their block, so BlockTop is added to get document y before the
  // scroll offset is applied.
  RECT rect{ClientX(scale, instance, SaturateToInt32(left)),
            ClientY(scale, instance, SaturateToInt32(BlockTop(instance, block) + top)),
            ClientX(scale, instance, SaturateToInt32(right)),
            ClientY(scale, instance, SaturateToInt32(BlockTop(instance, block) + bottom))};
  InflateRect(&rect, 2, 2);
  // Comes after the inflation, so the sides are exactly the client's.
  if (full_width) {
    RECT client{};
    GetClientRect(window, &client);
    rect.left = client.left;
    rect.right = client.right;
  }
  Redraw(window, instance, rect);
}

void InvalidateBelowDocumentEnd(HWND window, CEditorInstance* instance, HDC dc, int32_t old_end, int32_t new_end,
                                int32_t paint_bottom, bool force) {
  if (!force && new_end >= old_end) return;
  // With old end 5000 and new end 3000 the band is 3000 to 5000. With force, old end 5000, new end
  // 6000 and painted bottom 8000 it is 6000 to 8000. If the new end lies at or below the bottom,
  // InvalidateYBand drops the empty band.
  const int32_t bottom = force ? std::max(old_end, paint_bottom) : old_end;
  InvalidateYBand(window, dc, instance, new_end, bottom);
}

void PaintTextFrameOutline(HWND window, HDC dc, CEditorInstance* instance) {
  if (dc == nullptr) return;
  const bool bordered = (instance->style_options & kStyleBorder) != 0;
  // The no-outline style suppresses only the grey outline; a bordered frame still gets its black
  // one.
  if (!bordered && (instance->style_options & kStyleNoFrameOutline) != 0) return;
  RECT client{};
  GetClientRect(window, &client);
  RECT on_screen = client;
  // Converts the client rectangle's two corners to screen coordinates, the system GetWindowRect
  // uses, so that the edges can be compared.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&on_screen), 2);
  RECT frame{};
  GetWindowRect(window, &frame);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(bordered ? BLACK_BRUSH : LTGRAY_BRUSH));
  MappingState saved{};
  // The edges are in client pixels, so the caller's mapping is set aside while they are filled and
  // restored at the end.
  SaveMapping(dc, &saved);
  (void)ResetMapping(dc);
  // One pixel along each client edge that lies on the window's own edge (no border there).
  const RECT edges[4] = {{client.left, client.top, client.left + 1, client.bottom},
                         {client.left, client.top, client.right, client.top + 1},
                         {client.right - 1, client.top, client.right, client.bottom},
                         {client.left, client.bottom - 1, client.right, client.bottom}};
  const bool touches[4] = {on_screen.left == frame.left, on_screen.top == frame.top, on_screen.right == frame.right,
                           on_screen.bottom == frame.bottom};
  for (int i = 0; i < 4; ++i) {
    if (!touches[i]) continue;
    FillRect(dc, &edges[i], brush);
    // Takes the strip out of the clip region, so that painting which follows under the same clip
    // does not cover the outline.
    ExcludeClipRect(dc, edges[i].left, edges[i].top, edges[i].right, edges[i].bottom);
  }
  RestoreMapping(dc, saved);
}

}  // namespace qd
