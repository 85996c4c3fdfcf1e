// The selection frame (see object_selection_frame.h).
#include "objects/object_selection_frame.h"

#include <algorithm>

#include "layout/layout_pass.h"
#include "objects/object_window_proc.h"
#include "qdwin/kernel.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/draw_shapes.h"

namespace qd {
namespace {

// Draws the handles and thin border that mark a selected object, on the screen or another target.
// The device context overload takes its resolution from the low word of the watcher data and calls
// the general one, which does the drawing. Twip lengths are scaled by resolution / 1440, so at 96
// per inch the 60-twip corner becomes 4 pixels. The bars come after the handles and lie over their
// outer edges.
constexpr int kCornerTwips = 60;
constexpr int kBarTwips = 15;
constexpr int kSvgOutlineTwips = 15;

}  // namespace

void DrawSelectionFrame(OutputContext out, const RECT& rect, uint32_t watch, int resolution, uint32_t target) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (out.handle() == nullptr || width <= 0 || height <= 0 || resolution <= 0) return;
  // The target's resolution replaces the low word, capped so that it cannot spill into the
  // behaviour bits above it.
  const uint32_t sized = (watch & 0xFFFF0000u) | static_cast<uint32_t>(std::min(resolution, 0xFFFF));
  const int s = ObjectHandleSize(sized, width, height);
  // With a handle size of 0 the bars are still drawn.
  if (s > 0) {
    const int corner = MulDiv(kCornerTwips, resolution, 1440);
    const int mx = (width - s) / 2;
    const int my = (height - s) / 2;
    const POINT at[8] = {{0, 0},  {width - s, 0},  {width - s, height - s}, {0, height - s},
                         {mx, 0}, {width - s, my}, {mx, height - s},        {0, my}};
    const int outline = target == kDrawSvg ? MulDiv(kSvgOutlineTwips, resolution, 1440) : 1;
    HPEN pen = Draw_SelectPen(out, kSelectionFrameColour, outline, target);
    HBRUSH brush = Draw_SelectBrush(out, 0xFFFFFF, target);
    for (const POINT& p : at) {
      const RECT handle{rect.left + p.x, rect.top + p.y, rect.left + p.x + s, rect.top + p.y + s};
      (void)Draw_RoundRect(out, nullptr, handle, corner, corner, 0, target);
    }
    Draw_RestoreBrush(out, brush, target);
    Draw_RestorePen(out, pen, target);
  }
  // At low resolutions the width would round to 0, as 15 × 40 / 1440 does, so one unit is the
  // least.
  const int t = std::max(1, MulDiv(kBarTwips, resolution, 1440));
  // Each bar leaves one corner to the next, so in a rectangle at least 2t wide and high no pixel
  // is filled twice.
  const RECT bars[4] = {{rect.left, rect.top, rect.right - t, rect.top + t},
                        {rect.right - t, rect.top, rect.right, rect.bottom - t},
                        {rect.left + t, rect.bottom - t, rect.right, rect.bottom},
                        {rect.left, rect.top + t, rect.left + t, rect.bottom}};
  for (const RECT& bar : bars) Draw_FillRect(out, nullptr, kSelectionFrameColour, bar, target);
}

void DrawSelectionFrame(HDC dc, const RECT& rect, uint32_t watch) {
  const int dpi = static_cast<int>(watch & 0xFFFF);
  DrawSelectionFrame(OutputContext(dc), rect, watch, dpi > 0 ? dpi : 96, kDrawScreen);
}

}  // namespace qd
