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
  // The caller owns the returned surface and must check its status: if creation fails, cairo hands
  // back an error surface on which the drawing below has no effect.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, rect.right - rect.left, rect.bottom - rect.top);
  cairo_t* cr = cairo_create(mask);
  // Without antialiasing a mask pixel is either fully in or fully out, so the raster operation
  // never meets partial coverage.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, dc.state.poly_fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // The shift must be set before path(cr) adds points, since cairo transforms them as they arrive.
  // With rect.left at 10, a point at x = 12 lands in mask column 2.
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
  // This context belongs to the DC, so the measured path is dropped here; otherwise it would join
  // the next shape drawn.
  cairo_new_path(cr);
  // Extents come back in user space, which is device units translated by the surface origin.
  RECT r{static_cast<LONG>(std::floor(x1)) - 1, static_cast<LONG>(std::floor(y1)) - 1,
         static_cast<LONG>(std::ceil(x2)) + 1, static_cast<LONG>(std::ceil(y2)) + 1};
  // With the margin above, extents from 2.5 to 7.5 become 1 to 9 before clipping. A path wholly
  // off the device ends with right <= left or bottom <= top, which ThroughMask treats as nothing
  // to draw.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, dc.width);
  r.bottom = std::min<LONG>(r.bottom, dc.height);
  return r;
}

// Draws what a plain cairo fill or stroke can't express here: a ROP2 that combines with the pixels
// already there, or a brush whose colour varies by pixel. The mask gives the shape, the sampler
// the brush colour, and RasterOp combines them within the path's extents.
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
  // Only a solid brush under R2_COPYPEN can go straight to cairo on a raster device. Vector
  // devices skip this test, so there a brush of another style is painted in its plain colour.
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
  // Cairo draws nothing for a line of width 0, so the width is raised to at least 1.
  cairo_set_line_width(cr, std::max(width, 1));
  cairo_set_line_join(cr, square_joins ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  EndCairo(dc);
}

// Zero is kept for PS_NULL and tells StrokePolyline to draw nothing, so a scaled width that rounds
// down to 0 is raised to 1. A geometric pen of width 1 is still scaled, while other pens of width
// 0 or 1 stay one pixel under any mapping. abs covers mappings that flip an axis.
int PenDeviceWidth(const DeviceContext& dc, const PenObject& pen) {
  if (pen.Style() == PS_NULL) return 0;
  if (pen.width <= 1 && !pen.Geometric()) return 1;
  const int w = std::abs(dc.DeviceWidthOf(pen.width));
  return std::max(w, 1);
}

CosmeticLine::CosmeticLine(DeviceContext& dc, const PenObject& pen) : dc_(dc), pen_(pen) {
  vector_ = !IsRaster(dc);
  if (!vector_) plotter_ = std::make_unique<PixelPlotter>(dc, dc.state.rop2);
  // The entries are alternating lengths in pixels, beginning with a drawn run: PS_DASHDOT draws 9,
  // skips 6, draws 3, skips 6, then repeats after 24.
  switch (pen.Style()) {
    case PS_DASH: dashes_ = {18, 6}; break;
    case PS_DOT: dashes_ = {3, 3}; break;
    case PS_DASHDOT: dashes_ = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes_ = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: dashes_ = {1, 1}; break;
    case PS_USERSTYLE:
      // A zero entry would make the countdown in Plot step past 0 and never reach the next entry,
      // so each is at least 1.
      for (DWORD d : pen.user_style) dashes_.push_back(std::max<int>(1, static_cast<int>(d)));
      break;
    default: break;
  }
  if (!dashes_.empty()) dash_left_ = dashes_[0];
}

// Uses up one pixel of the pattern even when nothing is drawn. `on` is read before the countdown
// moves, so with PS_DOT pixels 0 to 2 are drawn and 3 to 5 are the gap. Needs plotter_, which
// exists only on raster devices.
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

void CosmeticLine::SkipDash(int64_t pixels) {
  if (dashes_.empty() || pixels <= 0) return;
  int64_t cycle = 0;
  for (int d : dashes_) cycle += d;
  // A full cycle returns to the same dash position, so only the remainder is walked: for PS_DASH,
  // a cycle of 24, skipping 50 pixels takes 2 steps.
  pixels %= cycle;
  while (pixels-- > 0) {
    if (--dash_left_ == 0) {
      dash_index_ = (dash_index_ + 1) % dashes_.size();
      dash_left_ = dashes_[dash_index_];
    }
  }
}

namespace {

// Rounds down for negative a too, where C++ division rounds toward zero: -1 over 10 gives -1, not
// 0. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The steps [first, last) of a major axis from `start` (direction `step`, `length` steps)
// that land inside [lo, hi).
void StepsInside(int64_t start, int step, int64_t length, int64_t lo, int64_t hi, int64_t* first, int64_t* last) {
  // Going backwards from 10 for 8 steps with a range of [4, 8), first is 3 and last is 7, so steps
  // 3 to 6 land on 7, 6, 5 and 4. If no step lands inside, first >= last.
  if (step > 0) {
    *first = std::max<int64_t>(0, lo - start);
    *last = std::min<int64_t>(length, hi - start);
  } else {
    *first = std::max<int64_t>(0, start - (hi - 1));
    *last = std::min<int64_t>(length, start - lo + 1);
  }
}

}  // namespace

// Leaving out b means a vertex shared by two segments is plotted once, by the segment that starts
// there. Plotting it twice would undo it under an XOR ROP2.
void CosmeticLine::Segment(POINT a, POINT b) {
  if (vector_) {
    StrokePath(dc_, pen_.color, 1, [a, b](cairo_t* cr) {
      cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
      cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    }, false);
    return;
  }
  // Bresenham, walking only the steps whose major coordinate can be seen; the minor
  // coordinate and error of the first such step come from the closed form, so the pixels
  // are the same as walking the whole line.
  const RECT view = dc_.DeviceClipBox();
  // An exact diagonal counts as x-major. Widening to 64 bits before subtracting keeps far-apart
  // coordinates from overflowing.
  const bool x_major = std::llabs(int64_t{b.x} - a.x) >= std::llabs(int64_t{b.y} - a.y);
  const int64_t major0 = x_major ? a.x : a.y, minor0 = x_major ? a.y : a.x;
  const int64_t d_major = std::llabs(int64_t{x_major ? b.x : b.y} - major0);
  const int64_t d_minor = std::llabs(int64_t{x_major ? b.y : b.x} - minor0);
  const int s_major = (x_major ? a.x < b.x : a.y < b.y) ? 1 : -1;
  const int s_minor = (x_major ? a.y < b.y : a.x < b.x) ? 1 : -1;
  if (d_major == 0) return;
  int64_t first = 0, last = 0;
  StepsInside(major0, s_major, d_major, x_major ? view.left : view.top, x_major ? view.right : view.bottom, &first,
              &last);
  if (first >= last) {
    // Unseen segments still use up their dashes, so the next segment continues the pattern where a
    // full walk would have left it.
    SkipDash(d_major);
    return;
  }
  // This makes both directions cover the same pixels between the ends: (0,0) to (2,1) and (2,1) to
  // (0,0) both pass through (1,1).
  const int64_t tie = s_major > 0 ? 1 : 0;  // an exact tie steps the minor axis going forwards
  const int64_t e0 = 2 * d_minor - d_major;
  // k counts the minor steps taken before step `first`. For a forward line with d_major 10,
  // d_minor 4 and first 4, e0 is -2, the decision value at step 3 is 22, and 22 / 20 rounded down
  // plus 1 gives k = 2. The error below is then -2 + 32 - 40 = -10, as a full walk would have it.
  // At first == 0 no decision has been made yet.
  const int64_t k = first == 0 ? 0 : std::max<int64_t>(0, FloorDiv(e0 + 2 * d_minor * (first - 1) + tie - 1, 2 * d_major) + 1);
  int64_t minor = minor0 + s_minor * k;
  int64_t err = e0 + 2 * d_minor * first - 2 * d_major * k;
  int64_t major = major0 + s_major * first;
  SkipDash(first);
  for (int64_t i = first; i < last; ++i) {
    if (x_major) {
      Plot(static_cast<int>(major), static_cast<int>(minor));
    } else {
      Plot(static_cast<int>(minor), static_cast<int>(major));
    }
    if (err > 0 || (err == 0 && tie)) {
      minor += s_minor;
      err -= 2 * d_major;
    }
    err += 2 * d_minor;
    major += s_major;
  }
  SkipDash(d_major - last);
}

void StrokePolyline(DeviceContext& dc, const PenObject& pen, const std::vector<POINT>& points, bool closed) {
  const int width = PenDeviceWidth(dc, pen);
  if (width == 0 || points.size() < 2) return;
  if (width == 1) {
    // One CosmeticLine serves the whole outline, so dashes run on around the corners instead of
    // restarting at each point.
    CosmeticLine line(dc, pen);
    for (size_t i = 0; i + 1 < points.size(); ++i) line.Segment(points[i], points[i + 1]);
    if (closed) line.Segment(points.back(), points.front());
    return;
  }
  const bool square = (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER;
  StrokePath(dc, pen.color, width, [&points, closed](cairo_t* cr) {
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    // Closing the path gives the first corner a proper join; a line drawn back to the start would
    // leave two round caps there.
    if (closed) cairo_close_path(cr);
  }, square);
}

}  // namespace qdwin::gdi
