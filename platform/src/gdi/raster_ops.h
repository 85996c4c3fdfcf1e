// The raster engine: GDI's binary (ROP2) and ternary (ROP3) raster operations applied pixel by
// pixel to image surfaces, for what cairo's operators cannot say (XOR, NOT, masks of brushes).
//
// A ROP3 code's byte is a truth table over pattern P, source S and destination D with bit
// index (P << 2) | (S << 1) | D; a ROP2 code (1..16) minus one is a table over (P << 1) | D.
// The engine works on RGB; the alpha byte it writes is 0xFF (device bitmaps ignore it).
// What stays true: it touches only pixels inside the DC's effective clip and its device.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"

namespace qdwin::gdi {

uint8_t Rop3FromRop2(int rop2);
inline uint8_t Rop3Index(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
// One pixel of a ternary operation (RGB bits; the result's alpha is 0xFF).
uint32_t ApplyRop3(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d);
// True when the ROP3 reads the pattern / the source.
bool RopUsesPattern(uint8_t rop3);
bool RopUsesSource(uint8_t rop3);
// True when the DC's surface is an image we can touch pixel by pixel.
bool IsRaster(const DeviceContext& dc);

// What a brush paints at a device pixel: false where it leaves the pixel alone (the gaps of
// a hatch brush in TRANSPARENT mode).
class BrushSampler {
 public:
  BrushSampler(const DeviceContext& dc, const BrushView& brush);
  bool At(int x, int y, uint32_t* color) const;

 private:
  BrushView brush_;
  POINT origin_;
  uint32_t fore_ = 0, back_ = 0;
  bool opaque_ = true;
  const uint32_t* pattern_ = nullptr;
  int pattern_width_ = 0, pattern_height_ = 0, pattern_stride_ = 0;
};

// Applies rop3 over the device rectangle `rect` of dc (clipped). P comes from `brush` (may be
// null when the ROP does not read it), S from `source` (an image of rect's size, or null),
// and `mask` (A8 of rect's size, or null) limits the pixels touched.
void RasterOp(DeviceContext& dc, const RECT& rect, uint8_t rop3, const BrushSampler* brush,
              cairo_surface_t* source, cairo_surface_t* mask);

// Plots single device pixels with a colour under a ROP2, inside the clip (lines, pixels).
class PixelPlotter {
 public:
  PixelPlotter(DeviceContext& dc, int rop2);
  ~PixelPlotter();
  PixelPlotter(const PixelPlotter&) = delete;
  PixelPlotter& operator=(const PixelPlotter&) = delete;
  void Plot(int x, int y, COLORREF color);
  bool Inside(int x, int y) const;

 private:
  DeviceContext& dc_;
  uint8_t rop3_;
  uint32_t* data_ = nullptr;
  int stride_ = 0;
  int surface_width_ = 0, surface_height_ = 0;
  std::shared_ptr<Region> clip_;
  // The clip rectangle the last point inside fell in: a line's next points mostly do too.
  mutable RECT last_box_{0, 0, 0, 0};
  bool touched_ = false;
};

inline uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}
inline COLORREF ColorOf(uint32_t pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace qdwin::gdi
