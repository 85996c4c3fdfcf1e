// Shape paths and their rasterisation into regions.
#include "gdi/shape_paths.h"

#include <cmath>

namespace qdwin::gdi {

// Adds ellipse and rounded-rectangle outlines to a cairo context, and turns a path into a Region
// by drawing it into an 8-bit mask and collecting the runs of set pixels. The two path functions
// append to the current path and leave the painting to the caller, so one outline can serve a
// fill, a stroke or a region. Both draw their curves as a unit circle under a temporary translate
// and scale, and add nothing for an empty box.
void EllipsePath(cairo_t* cr, double l, double t, double r, double b) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double width, double height) {
  // A corner never takes more than half the box: width 30 on a box 20 wide gives rx = min(15, 10)
  // = 10.
  double rx = std::min(std::abs(width) / 2, (r - l) / 2), ry = std::min(std::abs(height) / 2, (b - t) / 2);
  if (r <= l || b <= t) return;
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  auto corner = [cr, rx, ry](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  // The corners must go clockwise from the top right, because cairo_arc joins each arc to the end
  // of the one before and so draws the straight edges.
  corner(r - rx, t + ry, -M_PI / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, M_PI / 2);
  corner(l + rx, t + ry, M_PI);
  cairo_close_path(cr);
}

Region RegionFromPath(const RECT& bounds, const std::function<void(cairo_t*)>& path, bool winding) {
  Region region;
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0) return region;
  // Beyond 2^26 pixels the mask would cost more than any screen or page: keep the box.
  if (int64_t{w} * h > (int64_t{1} << 26)) return Region(bounds);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {  // too large to rasterise
    cairo_surface_destroy(mask);
    return region;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_translate(cr, -bounds.left, -bounds.top);
  path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = data + ptrdiff_t(y) * stride;
    for (int x = 0; x < w;) {
      if (row[x] < 0x80) {
        ++x;
        continue;
      }
      int end = x;
      while (end < w && row[end] >= 0x80) ++end;
      // Runs are half-open and shifted back to the caller's units: with bounds.left 10, mask
      // pixels 3 to 5 become [13, 16).
      region.Unite(Region(RECT{bounds.left + x, bounds.top + y, bounds.left + end, bounds.top + y + 1}));
      x = end;
    }
  }
  cairo_surface_destroy(mask);
  return region;
}

}  // namespace qdwin::gdi
