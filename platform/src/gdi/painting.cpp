// Filling and stroking (see painting.h).
#include "gdi/painting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/raster_ops.h"

namespace qdwin::gdi {
namespace {

// The pixels of a path (filled or stroked) as an A8 mask over `rect`.
cairo_surface_t* MaskOf(const DeviceContext& dc, const RECT& rect, const PathBuilder& path, bool stroke, int width,
                        bool square_joins) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, rect.right - rect.left, rect.bottom - rect.top);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, dc.state.poly_fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_translate(cr, -rect.left, -rect.top);
  path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  if (stroke) {
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, square_joins ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  return mask;
}

// The device pixels a path may touch: its extents, rounded out, within the device.
RECT ExtentsOf(DeviceContext& dc, const PathBuilder& path, bool stroke, int width) {
  cairo_t* cr = BeginCairo(dc);
  path(cr);
  double x1, y1, x2, y2;
  if (stroke) {
    cairo_set_line_width(cr, width);
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  }
  cairo_new_path(cr);
  // Extents come back in user space, which is device units translated by the surface origin.
  RECT r{static_cast<LONG>(std::floor(x1)) - 1, static_cast<LONG>(std::floor(y1)) - 1,
         static_cast<LONG>(std::ceil(x2)) + 1, static_cast<LONG>(std::ceil(y2)) + 1};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, dc.width);
  r.bottom = std::min<LONG>(r.bottom, dc.height);
  return r;
}

void ThroughMask(DeviceContext& dc, const BrushView& brush, int rop2, const PathBuilder& path, bool stroke,
                 int width, bool square_joins) {
  const RECT rect = ExtentsOf(dc, path, stroke, width);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  cairo_surface_t* mask = MaskOf(dc, rect, path, stroke, width, square_joins);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return;
  }
  BrushSampler sampler(dc, brush);
  RasterOp(dc, rect, Rop3FromRop2(rop2), &sampler, nullptr, mask);
  cairo_surface_destroy(mask);
}

}  // namespace

void FillPath(DeviceContext& dc, const BrushView& brush, const PathBuilder& path) {
  if (brush.Null()) return;
  const bool raster = IsRaster(dc);
  if (raster && (dc.state.rop2 != R2_COPYPEN || brush.style != BS_SOLID)) {
    if (dc.state.rop2 == R2_NOP) return;
    ThroughMask(dc, brush, dc.state.rop2, path, false, 0, false);
    return;
  }
  cairo_t* cr = BeginCairo(dc);
  path(cr);
  SetSourceColor(cr, brush.color);
  cairo_fill(cr);
  EndCairo(dc);
}

void StrokePath(DeviceContext& dc, COLORREF color, int width, const PathBuilder& path, bool square_joins) {
  if (IsRaster(dc) && dc.state.rop2 != R2_COPYPEN) {
    if (dc.state.rop2 == R2_NOP) return;
    BrushView solid;
    solid.style = BS_SOLID;
    solid.color = color;
    ThroughMask(dc, solid, dc.state.rop2, path, true, width, square_joins);
    return;
  }
  cairo_t* cr = BeginCairo(dc);
  path(cr);
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, std::max(width, 1));
  cairo_set_line_join(cr, square_joins ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  EndCairo(dc);
}

int PenDeviceWidth(const DeviceContext& dc, const PenObject& pen) {
  if (pen.Style() == PS_NULL) return 0;
  if (pen.width <= 1 && !pen.Geometric()) return 1;
  const int w = std::abs(dc.DeviceWidthOf(pen.width));
  return std::max(w, 1);
}

CosmeticLine::CosmeticLine(DeviceContext& dc, const PenObject& pen) : dc_(dc), pen_(pen) {
  vector_ = !IsRaster(dc);
  if (!vector_) plotter_ = std::make_unique<PixelPlotter>(dc, dc.state.rop2);
  switch (pen.Style()) {
    case PS_DASH: dashes_ = {18, 6}; break;
    case PS_DOT: dashes_ = {3, 3}; break;
    case PS_DASHDOT: dashes_ = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes_ = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: dashes_ = {1, 1}; break;
    case PS_USERSTYLE:
      for (DWORD d : pen.user_style) dashes_.push_back(std::max<int>(1, static_cast<int>(d)));
      break;
    default: break;
  }
  if (!dashes_.empty()) dash_left_ = dashes_[0];
}

void CosmeticLine::Plot(int x, int y) {
  bool on = true;
  if (!dashes_.empty()) {
    on = (dash_index_ % 2) == 0;
    if (--dash_left_ == 0) {
      dash_index_ = (dash_index_ + 1) % dashes_.size();
      dash_left_ = dashes_[dash_index_];
    }
  }
  if (on) {
    plotter_->Plot(x, y, pen_.color);
  } else if (dc_.state.bk_mode == 2) {  // OPAQUE gaps take the background colour
    plotter_->Plot(x, y, dc_.state.bk_color);
  }
}

void CosmeticLine::Segment(POINT a, POINT b) {
  if (vector_) {
    StrokePath(dc_, pen_.color, 1, [a, b](cairo_t* cr) {
      cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
      cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    }, false);
    return;
  }
  const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int x = a.x, y = a.y;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      Plot(x, y);
      if (err > 0 || (err == 0 && sx > 0)) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      Plot(x, y);
      if (err > 0 || (err == 0 && sy > 0)) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
}

void StrokePolyline(DeviceContext& dc, const PenObject& pen, const std::vector<POINT>& points, bool closed) {
  const int width = PenDeviceWidth(dc, pen);
  if (width == 0 || points.size() < 2) return;
  if (width == 1) {
    CosmeticLine line(dc, pen);
    for (size_t i = 0; i + 1 < points.size(); ++i) line.Segment(points[i], points[i + 1]);
    if (closed) line.Segment(points.back(), points.front());
    return;
  }
  const bool square = (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER;
  StrokePath(dc, pen.color, width, [&points, closed](cairo_t* cr) {
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    if (closed) cairo_close_path(cr);
  }, square);
}

}  // namespace qdwin::gdi
