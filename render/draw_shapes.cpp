/*
 * Outlines and polygons are drawn with the current pen and brush, or with the SVG document's
 * stroke and fill, so callers select those beforehand. Draw_Edge and Draw_FocusRect are the
 * exceptions: on a DC the system draws them, and for SVG they are imitated with filled rectangles
 * in a colour they choose themselves. Where an output device is accepted for lines, polygons and
 * round rectangles, the points are mapped first and then passed to the plain drawing call.
 */
#include "render/draw_shapes.h"

#include <memory>
#include <new>

#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/device_mapping.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"

namespace qd {
namespace {

BOOL DrawPolygonAsIs(OutputContext context, const POINT* points, int count, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_DrawPolygon(context.svg(), points, count);
    return TRUE;
  }
  return Polygon(context.dc(), points, count);
}

// One side of the SVG focus rectangle: squares stepping by (dx, dy) while the moving
// coordinate stays below `limit`.
void DrawDotRow(OutputContext context, const OutputDevice* device, int32_t x, int32_t y, int32_t dx, int32_t dy,
                int32_t limit, int32_t dot, uint32_t target) {
  // A nonzero dx makes x the moving coordinate, otherwise it is y. The step must be positive or
  // the loop would not end.
  while ((dx ? x : y) < limit) {
    (void)Draw_PatRect(context, device, x, y, dot, dot, target);
    x += dx;
    y += dy;
  }
}

}  // namespace

BOOL Draw_Edge(OutputContext context, const RECT& rect, UINT edge, UINT flags, uint32_t target) {
  if (IsSvgTarget(target)) {
    // The SVG version is a plain frame one unit thick, whatever edge and flags ask for. The null
    // device means that rect is taken as device units.
    Draw_Frame(context, nullptr, GetSysColor(COLOR_WINDOWFRAME), rect, 1, target);
    return TRUE;
  }
  // DrawEdge can shrink the rectangle it is given, depending on the flags, so it works on a copy.
  RECT copy = rect;
  return DrawEdge(context.dc(), &copy, edge, flags);
}

void Draw_FocusRect(OutputContext context, const OutputDevice* device, const RECT& rect, int32_t dot_size,
                    uint32_t target) {
  if (!IsSvgTarget(target)) {
    (void)DrawFocusRect(context.dc(), &rect);
    return;
  }
  // A dot size below 1 would never advance.
  const int32_t a = dot_size > 0 ? dot_size : 1;
  HBRUSH previous = Draw_SelectBrush(context, kSvgFocusColour, target);
  // Dots of size a alternate with gaps of size a. For a rectangle from 0,0 to 10,10 and a = 1, the
  // top row has dots at x 0, 2, 4, 6 and 8. The side columns start at y 2 and stay below 9, which
  // leaves the corners to the top and bottom rows.
  DrawDotRow(context, device, rect.left, rect.top, 2 * a, 0, rect.right, a, target);
  DrawDotRow(context, device, rect.left, rect.top + 2 * a, 0, 2 * a, rect.bottom - a, a, target);
  DrawDotRow(context, device, rect.right - a, rect.top + 2 * a, 0, 2 * a, rect.bottom - a, a, target);
  DrawDotRow(context, device, rect.left, rect.bottom - a, 2 * a, 0, rect.right, a, target);
  Draw_RestoreBrush(context, previous, target);
}

void Draw_Line(OutputContext context, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_DrawLine(context.svg(), POINT{x1, y1}, POINT{x2, y2});
    return;
  }
  (void)MoveToEx(context.dc(), x1, y1, nullptr);
  (void)LineTo(context.dc(), x2, y2);
}

void Draw_ScaledLine(OutputContext context, const OutputDevice* device, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, uint32_t target) {
  // The RECT merely carries two points through the mapping. Its sides are not sorted, so lines
  // running left or up keep their direction.
  const RECT mapped = MapRectToDevice(device, RECT{x1, y1, x2, y2});
  Draw_Line(context, mapped.left, mapped.top, mapped.right, mapped.bottom, target);
}

BOOL Draw_Polygon(OutputContext context, const OutputDevice* device, const POINT* points, int count,
                  uint32_t target) {
  // Without a device the caller's array is passed on directly, with no copy and no check of
  // pointer or count. The checks below guard the allocation and the mapping loop.
  if (!device) return DrawPolygonAsIs(context, points, count, target);
  if (!points || count <= 0) return FALSE;
  std::unique_ptr<POINT[]> mapped(new (std::nothrow) POINT[static_cast<size_t>(count)]);
  if (!mapped) return FALSE;
  for (int i = 0; i < count; ++i) mapped[i] = MapPointToDevice(device, points[i]);
  return DrawPolygonAsIs(context, mapped.get(), count, target);
}

BOOL Draw_Polygons(OutputContext context, const OutputDevice* device, const POINT* points, const int* counts,
                   int polygons, uint32_t target) {
  for (int i = 0; i < polygons; ++i) {
    // Stops at the first failure, and polygons drawn before it remain. With counts of 4 and 3, the
    // second polygon starts at points[4]. Zero polygons count as success.
    if (!Draw_Polygon(context, device, points, counts[i], target)) return FALSE;
    points += counts[i];
  }
  return TRUE;
}

BOOL Draw_RoundRect(OutputContext context, const OutputDevice* device, const RECT& rect, int32_t corner_width,
                    int32_t corner_height, uint16_t svg_option, uint32_t target) {
  // Only the rectangle is mapped; the corner sizes are used as given, in device units.
  const RECT mapped = MapRectToDevice(device, rect);
  if (IsSvgTarget(target)) {
    (void)SVG_DrawRoundedRectangle(context.svg(), &mapped, corner_width, corner_height, svg_option);
    return TRUE;
  }
  return RoundRect(context.dc(), mapped.left, mapped.top, mapped.right, mapped.bottom, corner_width, corner_height);
}

}  // namespace qd
