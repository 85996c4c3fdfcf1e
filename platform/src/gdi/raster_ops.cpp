// Raster operations over image surfaces (see raster_ops.h).
#include "gdi/raster_ops.h"

#include <algorithm>
#include <cstddef>

namespace qdwin::gdi {

// Computes raster operations directly on 32-bit pixels of cairo image surfaces. RasterOp clips a
// rectangle, takes the pattern from a BrushSampler and the source from an image, and combines them
// with the destination through an eight-entry truth table. PixelPlotter does the same for single
// points, with a ROP2 code widened to such a table by Rop3FromRop2. Both flush the surface before
// touching its memory and mark it dirty afterwards, so that cairo's own drawing and these writes
// see each other.
uint8_t Rop3FromRop2(int rop2) {
  const int table = std::clamp(rop2, R2_BLACK, R2_WHITE) - 1;
  uint8_t rop3 = 0;
  // Copies each ROP2 entry to both values of S, so the result never depends on the source.
  // R2_XORPEN is 7, its table 6 (binary 0110); entries 1, 3, 4 and 6 are set, which gives 0x5A.
  for (int i = 0; i < 8; ++i) {
    const int p = (i >> 2) & 1, d = i & 1;
    if ((table >> ((p << 1) | d)) & 1) rop3 |= static_cast<uint8_t>(1u << i);
  }
  return rop3;
}

namespace {

// ApplyRop3's body, inlined into the pixel loops.
inline uint32_t Rop3Pixel(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop3) {  // the common ones without the loop
    case 0xCC: return s | 0xFF000000u;
    case 0xF0: return p | 0xFF000000u;
    case 0x55: return ~d | 0xFF000000u;
    case 0x5A: return (p ^ d) | 0xFF000000u;
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
  }
  // Each set table bit adds the bit positions where P, S and D have that combination, for all 32
  // bits at once. For 0x88, bits 3 and 7 give (~P & S & D) | (P & S & D), which is S & D.
  uint32_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop3 >> i) & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result | 0xFF000000u;
}

}  // namespace

uint32_t ApplyRop3(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) { return Rop3Pixel(rop3, p, s, d); }

// P is index bit 2, so the high nibble is the table for P = 1 and the low one for P = 0. Equal
// halves, as in 0xCC, mean that P makes no difference; 0x5A has 5 against A and needs it.
bool RopUsesPattern(uint8_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
bool RopUsesSource(uint8_t rop3) {
  // S is index bit 1, so entries 2, 3, 6 and 7 are moved onto 0, 1, 4 and 5 and compared. 0xCC
  // gives 0x33 against 0, so it reads S; 0xF0 gives 0x30 on both sides.
  return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

bool IsRaster(const DeviceContext& dc) {
  return dc.surface && cairo_surface_get_type(dc.surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

namespace {

// 8x8 hatch patterns: true where the hatch line is.
bool HatchBit(ULONG_PTR hatch, int x, int y) {
  // Expects x and y already reduced to 0..7, as At does with Mod.
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

// The % operator keeps the sign of v, so left of or above the brush origin it would give a
// negative index. Mod(-1, 8) is 7. m must be positive.
int Mod(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// Colours, mode and origin are taken from the DC here, so later changes to it do not reach this
// sampler. pattern_ points into the pattern surface's own pixels, so that surface must outlive the
// sampler.
BrushSampler::BrushSampler(const DeviceContext& dc, const BrushView& brush)
    : brush_(brush), origin_(dc.state.brush_org) {
  fore_ = PixelOf(brush.color);
  back_ = PixelOf(dc.state.bk_color);
  opaque_ = dc.state.bk_mode != 1;  // TRANSPARENT is 1
  if (brush.style == BS_PATTERN && brush.pattern) {
    cairo_surface_flush(brush.pattern);
    pattern_ = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(brush.pattern));
    pattern_width_ = cairo_image_surface_get_width(brush.pattern);
    pattern_height_ = cairo_image_surface_get_height(brush.pattern);
    pattern_stride_ = cairo_image_surface_get_stride(brush.pattern) / 4;
    if (brush.mono_pattern) {
      fore_ = PixelOf(dc.state.text_color);
      back_ = PixelOf(dc.state.bk_color);
    }
  }
}

bool BrushSampler::At(int x, int y, uint32_t* color) const {
  switch (brush_.style) {
    case BS_SOLID:
      *color = fore_;
      return true;
    case BS_HATCHED:
      if (HatchBit(brush_.hatch, Mod(x - origin_.x, 8), Mod(y - origin_.y, 8))) {
        *color = fore_;
        return true;
      }
      *color = back_;
      // In TRANSPARENT mode the colour is still written, but the false result tells the caller to
      // leave the pixel alone.
      return opaque_;
    case BS_PATTERN: {
      // A zero width or height would make Mod divide by zero.
      if (!pattern_ || pattern_width_ <= 0 || pattern_height_ <= 0) return false;
      const uint32_t pixel = pattern_[Mod(y - origin_.y, pattern_height_) * pattern_stride_ +
                                      Mod(x - origin_.x, pattern_width_)];
      // In a monochrome pattern black pixels take the text colour and others the background
      // colour.
      if (brush_.mono_pattern) {
        *color = (pixel & 0x00FFFFFF) ? back_ : fore_;
      } else {
        *color = pixel | 0xFF000000u;
      }
      return true;
    }
    default:
      return false;
  }
}

// Source and mask are indexed from rect's unclipped corner, so clipping never shifts the image:
// with rect.left at -10, device column 0 reads source column 10.
void RasterOp(DeviceContext& dc, const RECT& rect, uint8_t rop3, const BrushSampler* brush,
              cairo_surface_t* source, cairo_surface_t* mask) {
  if (!IsRaster(dc) || rect.right <= rect.left || rect.bottom <= rect.top) return;
  Region area(rect);
  area.Intersect(Region(RECT{0, 0, dc.width, dc.height}));
  if (std::shared_ptr<Region> clip = dc.EffectiveClip()) area.Intersect(*clip);
  if (area.Empty()) return;

  cairo_surface_flush(dc.surface);
  if (source) cairo_surface_flush(source);
  if (mask) cairo_surface_flush(mask);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dc.surface));
  // Cairo gives strides in bytes. Those of the 32-bit surfaces are divided by 4 to count pixels;
  // the A8 mask's stays in bytes.
  const int stride = cairo_image_surface_get_stride(dc.surface) / 4;
  const int sw = cairo_image_surface_get_width(dc.surface), sh = cairo_image_surface_get_height(dc.surface);
  const uint32_t* src = source ? reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source)) : nullptr;
  const int src_stride = source ? cairo_image_surface_get_stride(source) / 4 : 0;
  const uint8_t* mask_data = mask ? cairo_image_surface_get_data(mask) : nullptr;
  const int mask_stride = mask ? cairo_image_surface_get_stride(mask) : 0;

  for (const RECT& r : area.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      const int sy = y + dc.surface_origin.y;
      if (sy < 0 || sy >= sh) continue;
      if (!mask_data && !brush) {
        // Neither mask nor pattern: the row's pixels inside the surface, in one tight loop.
        const int from = std::max(r.left, -dc.surface_origin.x);
        const int to = std::min(r.right, sw - dc.surface_origin.x);
        const ptrdiff_t at = ptrdiff_t{sy} * stride + dc.surface_origin.x;
        // Folds -rect.left into the offset so that x can index directly. With left 10, top 20 and
        // a stride of 100, row 22 gives 190, and x = 10 reads element 200.
        const ptrdiff_t src_at = ptrdiff_t{y - rect.top} * src_stride - rect.left;
        for (int x = from; x < to; ++x) {
          uint32_t& d = data[at + x];
          d = Rop3Pixel(rop3, 0, src ? src[src_at + x] : 0, d);
        }
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        const int sx = x + dc.surface_origin.x;
        if (sx < 0 || sx >= sw) continue;
        const int lx = x - rect.left, ly = y - rect.top;
        // Mask coverage is a yes or no at half, 0x80; there is no blending at soft edges.
        if (mask_data && mask_data[ly * mask_stride + lx] < 0x80) continue;
        uint32_t p = 0;
        if (brush && !brush->At(x, y, &p)) continue;
        const uint32_t s = src ? src[ly * src_stride + lx] : 0;
        uint32_t& d = data[sy * stride + sx];
        d = ApplyRop3(rop3, p, s, d);
      }
    }
  }
  cairo_surface_mark_dirty(dc.surface);
}

// On a surface that is not an image data_ stays null, which makes Inside reject every point. The
// clip is fetched once, here.
PixelPlotter::PixelPlotter(DeviceContext& dc, int rop2) : dc_(dc), rop3_(Rop3FromRop2(rop2)) {
  if (!IsRaster(dc)) return;
  cairo_surface_flush(dc.surface);
  data_ = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(dc.surface));
  stride_ = cairo_image_surface_get_stride(dc.surface) / 4;
  surface_width_ = cairo_image_surface_get_width(dc.surface);
  surface_height_ = cairo_image_surface_get_height(dc.surface);
  clip_ = dc.EffectiveClip();
}

// Cairo learns of the plotted pixels only now, so the plotter must go out of scope before cairo
// draws on the surface again.
PixelPlotter::~PixelPlotter() {
  if (touched_) cairo_surface_mark_dirty(dc_.surface);
}

bool PixelPlotter::Inside(int x, int y) const {
  if (!data_ || x < 0 || y < 0 || x >= dc_.width || y >= dc_.height) return false;
  const int sx = x + dc_.surface_origin.x, sy = y + dc_.surface_origin.y;
  if (sx < 0 || sy < 0 || sx >= surface_width_ || sy >= surface_height_) return false;
  if (!clip_) return true;
  // A point in the remembered rectangle is inside the clip without a search. The box starts empty,
  // and Contains replaces it only on a hit.
  if (x >= last_box_.left && x < last_box_.right && y >= last_box_.top && y < last_box_.bottom) return true;
  return clip_->Contains(x, y, &last_box_);
}

void PixelPlotter::Plot(int x, int y, COLORREF color) {
  if (!Inside(x, y)) return;
  uint32_t& d = data_[(y + dc_.surface_origin.y) * stride_ + x + dc_.surface_origin.x];
  // S can be passed as 0 because tables from Rop3FromRop2 ignore it.
  d = Rop3Pixel(rop3_, PixelOf(color), 0, d);
  touched_ = true;
}

}  // namespace qdwin::gdi
