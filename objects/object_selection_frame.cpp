// The selection frame (see object_selection_frame.h).
#include "objects/object_selection_frame.h"

#include <algorithm>

#include "objects/object_window_proc.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "render/draw_fills.h"

namespace qd {
namespace {

constexpr int kCornerTwips = 60;
constexpr int kBarTwips = 15;

int Resolution(uint32_t watch) {
  const int dpi = static_cast<int>(watch & 0xFFFF);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

void DrawSelectionFrame(HDC dc, const RECT& rect, uint32_t watch) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (dc == nullptr || width <= 0 || height <= 0) return;
  const int dpi = Resolution(watch);
  const int s = ObjectHandleSize(watch, width, height);
  if (s > 0) {
    const int corner = MulDiv(kCornerTwips, dpi, 1440);
    const int mx = (width - s) / 2;
    const int my = (height - s) / 2;
    const POINT at[8] = {{0, 0},          {width - s, 0}, {width - s, height - s}, {0, height - s},
                         {mx, 0},         {width - s, my}, {mx, height - s},       {0, my}};
    HPEN pen = CreatePen(PS_SOLID, 1, kSelectionFrameColour);
    HBRUSH brush = CreateSolidBrush(0xFFFFFF);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    for (const POINT& p : at) {
      const int x = rect.left + p.x;
      const int y = rect.top + p.y;
      RoundRect(dc, x, y, x + s, y + s, corner, corner);
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  const int t = std::max(1, MulDiv(kBarTwips, dpi, 1440));
  const RECT bars[4] = {{rect.left, rect.top, rect.right - t, rect.top + t},
                        {rect.right - t, rect.top, rect.right, rect.bottom - t},
                        {rect.left + t, rect.bottom - t, rect.right, rect.bottom},
                        {rect.left, rect.top + t, rect.left + t, rect.bottom}};
  for (const RECT& bar : bars) FillSolidRect(dc, bar, kSelectionFrameColour);
}

}  // namespace qd
