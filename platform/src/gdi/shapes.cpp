// Lines and shapes: MoveToEx, LineTo, the poly functions, Rectangle, RoundRect, Ellipse and
// single pixels. Coordinates are logical; each shape is converted to device units once.
//
// Rectangle, RoundRect and Ellipse exclude the right and bottom edges: the outline of a
// one-pixel pen runs on the pixels l..r-1 and t..b-1, and with a null pen the fill is one
// pixel smaller, as GDI draws them.
#include <cstring>
#include <vector>

#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/painting.h"
#include "gdi/raster_ops.h"
#include "gdi/shape_paths.h"

using namespace qdwin::gdi;

namespace {

// Implements the line, polygon, box and pixel calls on a DC. The drawing calls record their
// logical coordinates first, then convert them to device units and draw with the DC's current pen,
// brush or given colour. Rectangle, RoundRect and Ellipse meet in DrawBoxShape, while Polygon and
// PolyPolygon meet in FillPolygons, which fills before it strokes so the outline stays on top. The
// current position is kept in dc->state in logical units; LineTo and PolylineTo start from it, and
// they and MoveToEx move it.
void RecordPoly(DeviceContext& dc, DWORD type, const POINT* points, size_t count) {
  if (!dc.recorder) return;
  EmrPoly head{};
  head.cptl = static_cast<DWORD>(count);
  std::vector<uint8_t> bytes(sizeof head + count * sizeof(POINT));
  std::memcpy(bytes.data(), &head, sizeof head);
  if (count) std::memcpy(bytes.data() + sizeof head, points, count * sizeof(POINT));
  dc.recorder->Append(type, bytes.data(), bytes.size());
}

// The sides are recorded in the order given, even when left and right or top and bottom are
// swapped; ordering happens later, in DeviceBox.
void RecordBox(DeviceContext& dc, DWORD type, int l, int t, int r, int b) {
  const LONG box[4] = {l, t, r, b};
  Record(dc, type, box, sizeof box);
}

std::vector<POINT> ToDevice(const DeviceContext& dc, const POINT* points, size_t count) {
  std::vector<POINT> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = dc.ToDevice(points[i]);
  return out;
}

// The device box of a logical one, ordered, right and bottom excluded.
RECT DeviceBox(const DeviceContext& dc, int l, int t, int r, int b) { return dc.ToDeviceRect(RECT{l, t, r, b}); }

// Picks the path that ShapePath adds, so DrawBoxShape can use one sequence of fill and outline for
// the three box shapes.
enum class Shape { Rect, RoundRect, Ellipse };

// Takes doubles because DrawBoxShape passes centre lines at half pixels. The corner size cw x ch
// matters only to RoundRect; the other shapes pass 0.
void ShapePath(cairo_t* cr, Shape shape, double l, double t, double r, double b, double cw, double ch) {
  switch (shape) {
    case Shape::Rect: cairo_rectangle(cr, l, t, r - l, b - t); break;
    case Shape::RoundRect: RoundRectPath(cr, l, t, r, b, cw, ch); break;
    case Shape::Ellipse: EllipsePath(cr, l, t, r, b); break;
  }
}

// The outline runs along the centres of the pixels l..r-1 and t..b-1, and the fill is the
// inside of that centre line; a null pen fills [l, r-1) x [t, b-1) instead, as GDI does.
void DrawBoxShape(DeviceContext& dc, const RECT& box, Shape shape, double cw, double ch) {
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return;
  const PenObject pen = ResolvedPen(dc);
  const int width = PenDeviceWidth(dc, pen);
  // A device width of 0 means there is no outline to draw. A box from 10 to 20 is then filled over
  // [10, 19), which is pixels 10 to 18.
  if (width == 0) {
    FillPath(dc, SelectedBrush(dc), [&](cairo_t* cr) {
      ShapePath(cr, shape, box.left, box.top, box.right - 1, box.bottom - 1, cw, ch);
    });
    return;
  }
  // Half a pixel inwards reaches the pixel centres: a box from 10 to 20 gives l = 10.5 and r =
  // 19.5, the centres of pixels 10 and 19.
  const double l = box.left + 0.5, t = box.top + 0.5, r = box.right - 0.5, b = box.bottom - 0.5;
  FillPath(dc, SelectedBrush(dc), [&](cairo_t* cr) { ShapePath(cr, shape, l, t, r, b, cw, ch); });
  // A one-pixel rectangle needs no curve or wide stroke, so it goes as whole pixels to
  // StrokePolyline. The ring names the last pixels themselves, hence right - 1 and bottom - 1, and
  // the final argument closes it.
  if (shape == Shape::Rect && width == 1) {
    const std::vector<POINT> ring = {{box.left, box.top}, {box.right - 1, box.top},
                                     {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    StrokePolyline(dc, pen, ring, true);
    return;
  }
  // An inside-frame pen keeps the whole stroke inside the box.
  const double inset = pen.Style() == PS_INSIDEFRAME && width > 1 ? width / 2.0 - 0.5 : 0.0;
  // With width 5 the inset is 2, so the stroke's outer edge falls on box.left + 0.5 + 2 - 2.5 =
  // box.left. A box too small for the inset keeps its fill but gets no outline: one 4 pixels wide
  // has r - l = 3, less than the 4 needed.
  if (r - inset < l + inset || b - inset < t + inset) return;
  StrokePath(dc, pen.color, width,
             [&](cairo_t* cr) { ShapePath(cr, shape, l + inset, t + inset, r - inset, b - inset, cw, ch); },
             shape == Shape::Rect);
}

}  // namespace

QDWIN_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  // The old position must be copied out before it is overwritten below; callers that don't want it
  // pass null.
  if (old) *old = dc->state.current_position;
  const LONG params[2] = {x, y};
  Record(*dc, EMR_MOVETOEX, params, sizeof params);
  dc->state.current_position = POINT{x, y};
  return TRUE;
}

QDWIN_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !point) return FALSE;
  *point = dc->state.current_position;
  return TRUE;
}

QDWIN_API BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const LONG params[2] = {x, y};
  Record(*dc, EMR_LINETO, params, sizeof params);
  // The start point is converted here and not when it was set, so a mapping changed since the last
  // MoveToEx applies to both ends of the line.
  const std::vector<POINT> points = {dc->ToDevice(dc->state.current_position), dc->ToDevice(POINT{x, y})};
  StrokePolyline(*dc, ResolvedPen(*dc), points, false);
  dc->state.current_position = POINT{x, y};
  return TRUE;
}

QDWIN_API BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = LookupDC(hdc);
  // One point makes no line, so at least two are needed. The current position is neither used nor
  // moved, unlike in PolylineTo.
  if (!dc || !points || count < 2) return FALSE;
  RecordPoly(*dc, EMR_POLYLINE, points, size_t(count));
  StrokePolyline(*dc, ResolvedPen(*dc), ToDevice(*dc, points, size_t(count)), false);
  return TRUE;
}

QDWIN_API BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  DeviceContext* dc = LookupDC(hdc);
  // A single point is enough here, because the current position supplies the start of the line.
  if (!dc || !points || count == 0) return FALSE;
  RecordPoly(*dc, EMR_POLYLINETO, points, count);
  std::vector<POINT> device = {dc->ToDevice(dc->state.current_position)};
  for (DWORD i = 0; i < count; ++i) device.push_back(dc->ToDevice(points[i]));
  StrokePolyline(*dc, ResolvedPen(*dc), device, false);
  // The position stays logical, so it comes from the caller's array and not from the converted
  // points.
  dc->state.current_position = points[count - 1];
  return TRUE;
}

// All polygons go into one path, so the fill rule sees their overlaps and an inner polygon can cut
// a hole; filling them one by one would lose that. The outlines are stroked separately. Reading
// polygon[0] relies on the callers, which reject counts below 2.
static void FillPolygons(DeviceContext& dc, const std::vector<std::vector<POINT>>& polygons) {
  FillPath(dc, SelectedBrush(dc), [&polygons](cairo_t* cr) {
    for (const std::vector<POINT>& polygon : polygons) {
      cairo_move_to(cr, polygon[0].x, polygon[0].y);
      for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
      cairo_close_path(cr);
    }
  });
  const PenObject pen = ResolvedPen(dc);
  for (const std::vector<POINT>& polygon : polygons) StrokePolyline(dc, pen, polygon, true);
}

QDWIN_API BOOL Polygon(HDC hdc, const POINT* points, int count) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  RecordPoly(*dc, EMR_POLYGON, points, size_t(count));
  FillPolygons(*dc, {ToDevice(*dc, points, size_t(count))});
  return TRUE;
}

QDWIN_API BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !points || !counts || polygons <= 0) return FALSE;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // Every count is checked before anything is recorded or drawn, so a bad one late in the list
    // leaves no half-finished output.
    if (counts[i] < 2) return FALSE;
    total += size_t(counts[i]);
  }
  if (dc->recorder) {
    EmrPolyPoly head{};
    head.nPolys = static_cast<DWORD>(polygons);
    head.cptl = static_cast<DWORD>(total);
    // The record holds the header, then one 4-byte count per polygon, then all the points in one
    // run, in the same order as the caller's arrays.
    std::vector<uint8_t> bytes(sizeof head + size_t(polygons) * 4 + total * sizeof(POINT));
    std::memcpy(bytes.data(), &head, sizeof head);
    std::memcpy(bytes.data() + sizeof head, counts, size_t(polygons) * 4);
    std::memcpy(bytes.data() + sizeof head + size_t(polygons) * 4, points, total * sizeof(POINT));
    dc->recorder->Append(EMR_POLYPOLYGON, bytes.data(), bytes.size());
  }
  std::vector<std::vector<POINT>> device;
  size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    // The points of the polygons follow each other without gaps: counts of 3 and 4 take points 0
    // to 2 and then 3 to 6.
    device.push_back(ToDevice(*dc, points + at, size_t(counts[i])));
    at += size_t(counts[i]);
  }
  FillPolygons(*dc, device);
  return TRUE;
}

QDWIN_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  RecordBox(*dc, EMR_RECTANGLE, left, top, right, bottom);
  DrawBoxShape(*dc, DeviceBox(*dc, left, top, right, bottom), Shape::Rect, 0, 0);
  return TRUE;
}

QDWIN_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (dc->recorder) {
    const LONG params[6] = {left, top, right, bottom, width, height};
    dc->recorder->Append(EMR_ROUNDRECT, params, sizeof params);
  }
  // The corner size is scaled to device units like the box, and made positive because a mapping
  // with a flipped axis can turn it negative.
  DrawBoxShape(*dc, DeviceBox(*dc, left, top, right, bottom), Shape::RoundRect,
               std::abs(dc->DeviceWidthOf(width)), std::abs(dc->DeviceHeightOf(height)));
  return TRUE;
}

QDWIN_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  RecordBox(*dc, EMR_ELLIPSE, left, top, right, bottom);
  DrawBoxShape(*dc, DeviceBox(*dc, left, top, right, bottom), Shape::Ellipse, 0, 0);
  return TRUE;
}

QDWIN_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  const LONG params[3] = {x, y, static_cast<LONG>(color)};
  // Recorded before the bounds test, so a pixel that falls outside this DC is still in the
  // metafile.
  Record(*dc, EMR_SETPIXELV, params, sizeof params);
  const POINT p = dc->ToDevice(POINT{x, y});
  if (IsRaster(*dc)) {
    PixelPlotter plotter(*dc, R2_COPYPEN);
    // Plotting must wait for this test; a point outside reports CLR_INVALID and changes nothing.
    if (!plotter.Inside(p.x, p.y)) return CLR_INVALID;
    plotter.Plot(p.x, p.y, color);
  } else {
    // Without raster pixels to write, the point becomes a filled square of one device unit.
    cairo_t* cr = BeginCairo(*dc);
    SetSourceColor(cr, color);
    cairo_rectangle(cr, p.x, p.y, 1, 1);
    cairo_fill(cr);
    EndCairo(*dc);
  }
  return color & 0x00FFFFFF;
}

QDWIN_API COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = LookupDC(hdc);
  // Only a raster DC has pixels that can be read back, so other kinds report CLR_INVALID.
  if (!dc || !IsRaster(*dc)) return CLR_INVALID;
  const POINT p = dc->ToDevice(POINT{x, y});
  // The plotter is made only for its Inside test; nothing is plotted, and R2_NOP would leave the
  // destination as it is.
  PixelPlotter probe(*dc, R2_NOP);
  if (!probe.Inside(p.x, p.y)) return CLR_INVALID;
  const auto* data = cairo_image_surface_get_data(dc->surface);
  const int stride = cairo_image_surface_get_stride(dc->surface);
  // Device points count from the DC's corner, so the surface origin is added before indexing: with
  // origin (100, 50), point (3, 4) is read from row 54, column 103.
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(
      data + ptrdiff_t(p.y + dc->surface_origin.y) * stride)[p.x + dc->surface_origin.x];
  return ColorOf(pixel);
}
