// Filling and stroking device-unit paths with the DC's brush and pen under its ROP2.
//
// Pixel rules: a fill covers the pixels whose centres are inside the path; a one-pixel pen
// follows Bresenham from pixel to pixel and leaves out each segment's last pixel, as GDI;
// wider pens are cairo strokes along the pixel centres. On vector devices (PDF, metafile
// recording) everything goes through cairo and ROP2 other than R2_COPYPEN is dropped.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"
#include "gdi/raster_ops.h"

namespace qdwin::gdi {

using PathBuilder = std::function<void(cairo_t*)>;

// Fills the path (device units) with the brush; nothing for a null brush.
void FillPath(DeviceContext& dc, const BrushView& brush, const PathBuilder& path);
// Strokes the path with a pen of `width` device pixels (>= 1) and colour.
void StrokePath(DeviceContext& dc, COLORREF color, int width, const PathBuilder& path, bool square_joins);

// A one-pixel pen's line through device pixels, with the pen's dash style; `state` carries
// the dash position from segment to segment of one call.
class CosmeticLine {
 public:
  CosmeticLine(DeviceContext& dc, const PenObject& pen);
  // Draws from a to b, without b.
  void Segment(POINT a, POINT b);

 private:
  void Plot(int x, int y);
  void SkipDash(int64_t pixels);
  DeviceContext& dc_;
  PenObject pen_;
  std::vector<int> dashes_;
  size_t dash_index_ = 0;
  int dash_left_ = 0;
  bool vector_ = false;
  std::unique_ptr<PixelPlotter> plotter_;
};

// The pen's width in device pixels (0 for a null pen; 1 for a cosmetic pen).
int PenDeviceWidth(const DeviceContext& dc, const PenObject& pen);
// Draws the outline through device points (closed: back to the first).
void StrokePolyline(DeviceContext& dc, const PenObject& pen, const std::vector<POINT>& points, bool closed);

}  // namespace qdwin::gdi
