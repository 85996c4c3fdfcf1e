// Cairo paths of the GDI shapes, in device units, shared by drawing and region creation so a
// shape and its region cover the same pixels. A pixel belongs to a filled shape when its
// centre is inside the path (antialias NONE).
#pragma once

#include <cairo.h>

#include <functional>

#include "gdi/device_context.h"

namespace qdwin::gdi {

// Ellipse inscribed in [l, r) x [t, b).
void EllipsePath(cairo_t* cr, double l, double t, double r, double b);
// Rectangle [l, r) x [t, b) with elliptic corners of width x height.
void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double width, double height);
// The pixels a path covers, as a region (device units), within bounds.
Region RegionFromPath(const RECT& bounds, const std::function<void(cairo_t*)>& path, bool winding);

}  // namespace qdwin::gdi
