// Block transfers (see blit.h) and the exported BitBlt family.
//
// A source is first scaled (nearest pixel; bilinear under HALFTONE) into an image of the
// destination's size, then combined: SRCCOPY through cairo, every other ROP through the
// raster engine. 1:1 copies at integer offsets are exact.
#include "gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/bitmap_data.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/raster_ops.h"
#include "gdi/text_output_log.h"

namespace qdwin::gdi {
namespace {

// Carries out block transfers from a DC or a DIB to a device context, and records them when the DC
// has a recorder. The exported calls turn their arguments into a source surface with a pixel
// rectangle, append the record, then map the destination to device pixels and draw. Drawing trims
// to the visible part, tries solid fills and a direct row copy, and otherwise builds a scaled
// image to paint or combine with the destination. Recording comes before drawing because source
// and destination may share a surface. Surfaces decoded from DIBs are destroyed by the call that
// made them, while a source DC's surface is only borrowed.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The pixels of `visible` (a part of `dest`) of the source scaled onto dest, as RGB24 (or
// ARGB32 when keep_alpha); null when the image cannot be made.
cairo_surface_t* ScaledSource(const BlitSource& source, const RECT& dest, const RECT& visible, bool smooth,
                              bool keep_alpha) {
  // Only the visible part is allocated, so stretching far beyond the screen costs no more than
  // what shows. The caller destroys the result.
  cairo_surface_t* out = cairo_image_surface_create(keep_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                    Width(visible), Height(visible));
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_t* cr = cairo_create(out);
  // The shift comes before the scale so that it counts in destination pixels. With dest.left 100,
  // visible.left 150 and a scale of 2, output column 0 samples (0 + 50) / 2 = 25 columns into the
  // source rectangle.
  cairo_translate(cr, dest.left - visible.left, dest.top - visible.top);
  cairo_scale(cr, double(Width(dest)) / Width(source.rect), double(Height(dest)) / Height(source.rect));
  cairo_set_source_surface(cr, source.surface, -source.rect.left, -source.rect.top);
  // Filter and extend belong to the pattern that cairo_set_source_surface has just made, so they
  // can only be set after it. PAD repeats edge pixels, which keeps the bilinear filter from mixing
  // in transparent black at the border.
  cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Outside the source is black, the same directly and in a metafile's copy of the source.
  cairo_pattern_set_extend(cairo_get_source(cr), smooth ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  // SOURCE replaces pixels, alpha included, where OVER would blend them with the empty image.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  // cairo errors stick to the context, so one check after the last call covers all the steps
  // above.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(out);
  if (!ok) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  return out;
}

// Monochrome conversions at the boundary between 1-bit and colour devices.
void Colourise(cairo_surface_t* image, COLORREF zero, COLORREF one) {
  // A black pixel stands for bit 0 and anything else for bit 1. The top byte is masked off because
  // RGB24 gives it no meaning.
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
      row[x] = (row[x] & 0x00FFFFFF) ? PixelOf(one) : PixelOf(zero);
  }
  cairo_surface_mark_dirty(image);
}
// The reverse of Colourise: pixels of exactly the background colour become white, all others
// black. There is no threshold, so a shade one step away from the background is already black.
void Monochrome(cairo_surface_t* image, COLORREF background) {
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const uint32_t bk = PixelOf(background) & 0x00FFFFFF;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
      row[x] = ((row[x] & 0x00FFFFFF) == bk) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  cairo_surface_mark_dirty(image);
}

// `image` with its (0,0) at `origin` (device pixels), painted within dest.
void PaintImageAt(DeviceContext& dc, const RECT& dest, cairo_surface_t* image, POINT origin, double alpha) {
  cairo_t* cr = BeginCairo(dc);
  // The clip confines the paint to dest. With SOURCE, an unclipped paint would also overwrite the
  // pixels around the image.
  cairo_rectangle(cr, dest.left, dest.top, Width(dest), Height(dest));
  cairo_clip(cr);
  cairo_set_source_surface(cr, image, origin.x, origin.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  if (alpha >= 1.0) {
    // An RGB24 image has nothing to blend, so it can replace the destination outright.
    if (cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, alpha);
  }
  // cairo_reset_clip drops the whole clip of the context, not just the rectangle added above, so
  // the DC is told that its clip has changed.
  cairo_reset_clip(cr);
  dc.ClipChanged();
  EndCairo(dc);
}

void PaintImage(DeviceContext& dc, const RECT& dest, cairo_surface_t* image, double alpha) {
  PaintImageAt(dc, dest, image, POINT{dest.left, dest.top}, alpha);
}

// A 1:1 copy from an RGB24 image onto an RGB24 surface: the rows of every clip rectangle are
// copied as they are, which is what cairo's copy of the same format does (pixman_blt), without
// setting up a paint for each line of a view. False, having written nothing, where the
// surface or the source cannot be read this way.
bool CopyRows(DeviceContext& dc, const RECT& dest, cairo_surface_t* image, POINT origin) {
  // Both surfaces must be image surfaces, and the source must have been flushed; CopyDirectly sees
  // to both before it calls.
  cairo_surface_t* target = dc.surface;
  if (cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24 ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) {
    return false;
  }
  // Pending cairo drawing has to reach memory before the rows are written directly, or it could
  // land on top of them later.
  cairo_surface_flush(target);
  unsigned char* to = cairo_image_surface_get_data(target);
  const unsigned char* from = cairo_image_surface_get_data(image);
  if (to == nullptr || from == nullptr) return false;
  const int to_stride = cairo_image_surface_get_stride(target);
  const int from_stride = cairo_image_surface_get_stride(image);
  const RECT surface{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  const RECT source{0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
  // The area is in device pixels. A null clip means that only dest limits it.
  Region area(dest);
  if (std::shared_ptr<Region> clip = dc.EffectiveClip()) area.Intersect(*clip);
  // Device pixels to surface pixels, and to the image's pixels.
  const POINT on_surface = dc.surface_origin;
  // The rectangles are checked in one pass and copied in a second, so a failure at a later one
  // leaves the surface untouched for the general road.
  std::vector<RECT> rows;
  for (const RECT& r : area.Rects()) {
    RECT cut{std::max(r.left + on_surface.x, surface.left), std::max(r.top + on_surface.y, surface.top),
             std::min(r.right + on_surface.x, surface.right), std::min(r.bottom + on_surface.y, surface.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) continue;
    // Undoes the surface offset, then the image's place on the device. With surface_origin.x =
    // -20, origin.x = 90 and cut.left = 80, the device column is 100 and the image column 10.
    const int from_left = cut.left - on_surface.x - origin.x;
    const int from_top = cut.top - on_surface.y - origin.y;
    if (from_left < source.left || from_top < source.top || from_left + Width(cut) > source.right ||
        from_top + Height(cut) > source.bottom) {
      return false;
    }
    rows.push_back(cut);
  }
  for (const RECT& cut : rows) {
    const int from_left = cut.left - on_surface.x - origin.x;
    const int from_top = cut.top - on_surface.y - origin.y;
    const size_t bytes = static_cast<size_t>(Width(cut)) * 4;
    for (int y = 0; y < Height(cut); ++y) {
      // Offsets are signed because a bottom-up DIB section has a negative stride. memcpy also
      // needs separate memory, which is why CopyDirectly refuses a source on the same surface.
      std::memcpy(to + static_cast<ptrdiff_t>(cut.top + y) * to_stride + static_cast<ptrdiff_t>(cut.left) * 4,
                  from + static_cast<ptrdiff_t>(from_top + y) * from_stride + static_cast<ptrdiff_t>(from_left) * 4,
                  bytes);
    }
  }
  cairo_surface_mark_dirty(target);
  return true;
}

// A 1:1 copy of colour pixels that lie inside their image paints straight from that image:
// the scaled copy would hold the same bits (read as RGB24, as here), so the pixels are the
// same without making it. Other cases answer false and take the general road.
bool CopyDirectly(DeviceContext& dc, const RECT& whole, const RECT& dest, const BlitSource& source) {
  // Each of these needs the intermediate image: 1-bit on either side may need its colours
  // converted, a shared surface may overlap itself, and HALFTONE asks for the bilinear filter.
  if (source.mono || dc.bits_pixel == 1 || source.surface == dc.surface || dc.state.stretch_mode == HALFTONE) return false;
  // The untrimmed sizes are compared, since dest may have lost its hidden parts and would not show
  // whether the copy is 1:1.
  if (Width(whole) != Width(source.rect) || Height(whole) != Height(source.rect)) return false;
  if (cairo_surface_get_type(source.surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_get_type(dc.surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(source.surface);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  const int width = cairo_image_surface_get_width(source.surface);
  const int height = cairo_image_surface_get_height(source.surface);
  const RECT& s = source.rect;
  // A source reaching over the edge needs black there, which ScaledSource supplies.
  if (s.left < 0 || s.top < 0 || s.right > width || s.bottom > height) return false;
  cairo_surface_flush(source.surface);
  // An ARGB32 source gets a second header over the same pixels that calls them RGB24, so alpha is
  // ignored. The RGB24 case takes a reference, so that one destroy below suits both.
  cairo_surface_t* image =
      format == CAIRO_FORMAT_RGB24
          ? cairo_surface_reference(source.surface)
          : cairo_image_surface_create_for_data(cairo_image_surface_get_data(source.surface), CAIRO_FORMAT_RGB24,
                                                width, height, cairo_image_surface_get_stride(source.surface));
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  // The device position of image pixel (0,0), taken from whole and not from dest. With whole.left
  // = -5, s.left = 0 and dest.left = 0, origin.x is -5 and device column 0 reads image column 5.
  const POINT origin{whole.left - s.left, whole.top - s.top};
  // CopyRows writes nothing when it returns false, so the cairo paint can take over the full
  // rectangle.
  if (!CopyRows(dc, dest, image, origin)) PaintImageAt(dc, dest, image, origin, 1.0);
  cairo_surface_destroy(image);
  return true;
}

void FillSolid(DeviceContext& dc, const RECT& dest, COLORREF color) {
  cairo_t* cr = BeginCairo(dc);
  SetSourceColor(cr, color);
  cairo_rectangle(cr, dest.left, dest.top, Width(dest), Height(dest));
  cairo_fill(cr);
  EndCairo(dc);
}

}  // namespace

bool BlitToDevice(DeviceContext& dc, const RECT& whole, const BlitSource& source, DWORD rop) {
  // An empty or reversed destination, or one wholly out of sight, counts as success with nothing
  // drawn.
  if (Width(whole) <= 0 || Height(whole) <= 0) return true;
  const RECT dest = VisiblePart(dc, whole);
  if (Width(dest) <= 0 || Height(dest) <= 0) return true;
  // The index is the truth table of pattern, source and destination: 0x00 is black, 0xFF white,
  // 0xF0 the pattern alone and 0xCC the source alone.
  const uint8_t rop3 = Rop3Index(rop);
  const bool uses_source = RopUsesSource(rop3);
  const bool uses_pattern = RopUsesPattern(rop3);
  // Checked before any drawing, since ScaledSource divides by the source width and height. A ROP
  // that ignores the source may come with an empty BlitSource.
  if (uses_source && (!source.surface || Width(source.rect) <= 0 || Height(source.rect) <= 0)) return false;

  const BrushView brush = SelectedBrush(dc);
  // Fast, exact and vector-safe paths.
  if (rop3 == 0x00 || rop3 == 0xFF) {
    FillSolid(dc, dest, rop3 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    return true;
  }
  // A solid pattern copy is a plain fill; hatched and bitmap brushes go on to the sampler below.
  if (rop3 == 0xF0 && brush.style == BS_SOLID) {
    FillSolid(dc, dest, brush.color);
    return true;
  }
  // A null brush paints nothing, which is still a success.
  if (rop3 == 0xF0 && brush.Null()) return true;

  if (rop3 == 0xCC && CopyDirectly(dc, whole, dest, source)) return true;

  cairo_surface_t* scaled = nullptr;
  if (uses_source) {
    scaled = ScaledSource(source, whole, dest, dc.state.stretch_mode == HALFTONE, false);
    if (!scaled) return false;
    // Converts only when the depths differ. Bit 0 takes the destination's text colour and bit 1
    // its background colour; the other way, the source's background colour decides what becomes
    // white.
    if (source.mono && dc.bits_pixel != 1) Colourise(scaled, dc.state.text_color, dc.state.bk_color);
    if (!source.mono && dc.bits_pixel == 1) Monochrome(scaled, source.bk_color);
  }
  if (rop3 == 0xCC || !IsRaster(dc)) {
    // Vector devices take sources as images and patterns as fills; other ROPs do not exist there.
    if (scaled) {
      PaintImage(dc, dest, scaled, 1.0);
    } else if (uses_pattern && brush.style == BS_SOLID) {
      FillSolid(dc, dest, brush.color);
    }
  } else {
    // The raster engine reads the destination too, so it needs surface pixels. It gets the sampler
    // only for ROPs with a pattern, and scaled stays null for those without a source.
    BrushSampler sampler(dc, brush);
    RasterOp(dc, dest, rop3, uses_pattern ? &sampler : nullptr, scaled, nullptr);
  }
  if (scaled) cairo_surface_destroy(scaled);
  return true;
}

bool BlendToDevice(DeviceContext& dc, const RECT& whole, const BlitSource& source, BYTE constant_alpha,
                   bool source_alpha) {
  // The source is checked first, so a bad one fails even when the destination is empty or hidden.
  if (!source.surface || Width(source.rect) <= 0 || Height(source.rect) <= 0) return false;
  if (Width(whole) <= 0 || Height(whole) <= 0) return true;
  const RECT dest = VisiblePart(dc, whole);
  if (Width(dest) <= 0 || Height(dest) <= 0) return true;
  // Alpha is kept only if the caller asked for it and the surface stores it; otherwise the source
  // is read as opaque and the constant alone sets the blend.
  const bool keep_alpha = source_alpha && cairo_image_surface_get_format(source.surface) == CAIRO_FORMAT_ARGB32;
  cairo_surface_t* scaled = ScaledSource(source, whole, dest, dc.state.stretch_mode == HALFTONE, keep_alpha);
  if (!scaled) return false;
  // OVER with a constant alpha is Windows' blend: dst = src * a + dst * (1 - srcA * a).
  cairo_t* cr = BeginCairo(dc);
  cairo_rectangle(cr, dest.left, dest.top, Width(dest), Height(dest));
  cairo_clip(cr);
  cairo_set_source_surface(cr, scaled, dest.left, dest.top);
  // For an opaque source value 200 over 100 with constant 128, a is 128 / 255 = 0.502 and the
  // result about 200 * 0.502 + 100 * 0.498 = 150. A constant of 0 leaves the destination as it
  // was.
  cairo_paint_with_alpha(cr, constant_alpha / 255.0);
  cairo_reset_clip(cr);
  dc.ClipChanged();
  EndCairo(dc);
  cairo_surface_destroy(scaled);
  return true;
}

namespace {

// The source side of a DC: its surface, the device rectangle of a logical one.
bool SourceOf(DeviceContext& src, int x, int y, int w, int h, BlitSource* out) {
  // A vector device has no pixels to read back, so it cannot be a source.
  if (!IsRaster(src)) return false;
  RECT device = src.ToDeviceRect(RECT{x, y, x + w, y + h});
  // ToDeviceRect gives device pixels; adding the origin makes them pixels of the surface, which is
  // what BlitSource.rect holds.
  device.left += src.surface_origin.x;
  device.right += src.surface_origin.x;
  device.top += src.surface_origin.y;
  device.bottom += src.surface_origin.y;
  // The surface is borrowed from the DC, so callers must not destroy it.
  out->surface = src.surface;
  out->rect = device;
  out->mono = src.bits_pixel == 1;
  out->bk_color = src.state.bk_color;
  cairo_surface_flush(src.surface);
  // A DIB section's caller writes its pixels behind cairo's back.
  if (cairo_image_surface_get_format(src.surface) == CAIRO_FORMAT_ARGB32) cairo_surface_mark_dirty(src.surface);
  return true;
}

// EMR_BITBLT / EMR_STRETCHBLT / EMR_ALPHABLEND with the source pixels carried along.
void RecordBlt(DeviceContext& dc, DWORD type, const RECT& dest_logical, DWORD rop, const BlitSource* source) {
  if (!dc.recorder) return;
  std::vector<uint8_t> dib;
  // Only the source rectangle is stored, at 1 bit for a monochrome source. An empty result leaves
  // the offsets and sizes at 0, as for a record without a source.
  if (source && source->surface) dib = SurfaceToDib(source->surface, source->rect, source->mono);
  const bool stretch = type != EMR_BITBLT;
  // One structure serves both layouts: the shorter EMR_BITBLT takes just its leading part, so blt
  // has to stay the first member.
  EmrStretchBlt head{};
  EmrBitBlt& b = head.blt;
  b.xDest = dest_logical.left;
  b.yDest = dest_logical.top;
  b.cxDest = dest_logical.right - dest_logical.left;
  b.cyDest = dest_logical.bottom - dest_logical.top;
  b.dwRop = rop;
  // The stored pixels are already cut out in surface pixels, so the source transform is the
  // identity.
  b.xformSrc = XFORM{1, 0, 0, 1, 0, 0};
  b.crBkColorSrc = source ? source->bk_color : 0;
  b.iUsageSrc = DIB_RGB_COLORS;
  const size_t head_size = stretch ? sizeof(EmrStretchBlt) : sizeof(EmrBitBlt);
  if (!dib.empty()) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    // Offsets count from the start of the record, so they include kEmrPrefix, although the buffer
    // built below begins after it.
    b.offBmiSrc = static_cast<DWORD>(kEmrPrefix + head_size);
    // The colour table belongs to this part: 40 + 8 = 48 bytes for a 1-bit source, 40 for a 32-bit
    // one. The pixels follow directly.
    b.cbBmiSrc = static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + ColorTableBytes(*h));
    b.offBitsSrc = b.offBmiSrc + b.cbBmiSrc;
    b.cbBitsSrc = static_cast<DWORD>(dib.size() - b.cbBmiSrc);
    // These lie beyond the EMR_BITBLT layout and reach the record only for the longer types.
    head.cxSrc = source->rect.right - source->rect.left;
    head.cySrc = source->rect.bottom - source->rect.top;
  }
  std::vector<uint8_t> bytes(head_size + dib.size());
  std::memcpy(bytes.data(), &head, head_size);
  if (!dib.empty()) std::memcpy(bytes.data() + head_size, dib.data(), dib.size());
  dc.recorder->Append(type, bytes.data(), bytes.size());
}

}  // namespace
}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = LookupDC(hdc);
  // There is no source DC here, so a ROP that needs one is refused before anything is recorded.
  if (!dc || RopUsesSource(Rop3Index(rop))) return FALSE;
  const RECT logical{x, y, x + width, y + height};
  RecordBlt(*dc, EMR_BITBLT, logical, rop, nullptr);
  return BlitToDevice(*dc, dc->ToDeviceRect(logical), BlitSource{}, rop) ? TRUE : FALSE;
}

QDWIN_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                          int src_width, int src_height, DWORD rop) {
  DeviceContext* dc = LookupDC(dest);
  if (!dc) return FALSE;
  BlitSource source;
  // src is looked up only when the ROP reads it, so PATCOPY or BLACKNESS work with a null source
  // DC.
  if (RopUsesSource(Rop3Index(rop))) {
    DeviceContext* from = LookupDC(src);
    if (!from || !SourceOf(*from, src_x, src_y, src_width, src_height, &source)) return FALSE;
  }
  const RECT logical{x, y, x + width, y + height};
  const bool same_size = src_width == width && src_height == height;
  // Recorded before drawing: if both DCs share a surface, the blit could overwrite the source
  // pixels that the record must hold. EMR_BITBLT has no source size, so it is used only for equal
  // sizes.
  RecordBlt(*dc, same_size ? EMR_BITBLT : EMR_STRETCHBLT, logical, rop, source.surface ? &source : nullptr);
  qdwin::gdi::LogBlit(dc->window);
  return BlitToDevice(*dc, dc->ToDeviceRect(logical), source, rop) ? TRUE : FALSE;
}

QDWIN_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  // Equal sizes on both sides make this the 1:1 case, though the two DCs' mappings can still lead
  // to scaling.
  return StretchBlt(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
}

QDWIN_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                          int src_width, int src_height, BLENDFUNCTION blend) {
  DeviceContext* dc = LookupDC(dest);
  DeviceContext* from = LookupDC(src);
  // Mirroring is not available for blends, so negative sizes fail here, unlike zero sizes, which
  // are left to the later checks.
  if (!dc || !from || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || src_width < 0 || src_height < 0)
    return FALSE;
  BlitSource source;
  if (!SourceOf(*from, src_x, src_y, src_width, src_height, &source)) return FALSE;
  const RECT& s = source.rect;
  if (s.left < 0 || s.top < 0 || s.right > cairo_image_surface_get_width(source.surface) ||
      s.bottom > cairo_image_surface_get_height(source.surface))
    return FALSE;  // Windows refuses a source rectangle outside the source
  DWORD packed = 0;
  // The record carries the blend settings in the field other types use for the ROP. On
  // little-endian x86-64, constant alpha 128 with AC_SRC_ALPHA packs to 0x01800000.
  std::memcpy(&packed, &blend, 4);
  const RECT logical{x, y, x + width, y + height};
  RecordBlt(*dc, EMR_ALPHABLEND, logical, packed, &source);
  return BlendToDevice(*dc, dc->ToDeviceRect(logical), source, blend.SourceConstantAlpha,
                       (blend.AlphaFormat & AC_SRC_ALPHA) != 0)
             ? TRUE
             : FALSE;
}

namespace {

// The DIB's pixels as a surface, and the source rectangle in top-down pixels.
cairo_surface_t* DibSource(const BITMAPINFO* info, const void* bits, int src_x, int src_y, int w, int h,
                           RECT* rect) {
  // The GDI calls pass no buffer lengths, so SIZE_MAX turns off the length checks and the header
  // alone decides how much is read. The caller owns the surface.
  cairo_surface_t* surface = DibToSurface(info, SIZE_MAX, bits, SIZE_MAX, false);
  if (!surface) return nullptr;
  // The surface is top-down whatever the DIB was. For a bottom-up DIB of height 100, src_y 10 and
  // h 20 give top = 100 - 10 - 20 = 70, so surface rows 70 to 89.
  const int height = cairo_image_surface_get_height(surface);
  // In a bottom-up DIB, y counts from the bottom row.
  const int top = info->bmiHeader.biHeight > 0 ? height - src_y - h : src_y;
  *rect = RECT{src_x, top, src_x + w, top + h};
  return surface;
}

void RecordStretchDib(DeviceContext& dc, const RECT& dest_logical, const BlitSource& source, DWORD rop) {
  if (!dc.recorder) return;
  // Taken from the decoded surface, so the record holds 32-bit top-down pixels whatever depth the
  // caller's DIB had.
  std::vector<uint8_t> dib = SurfaceToDib(source.surface, source.rect, false);
  EmrStretchDiBits head{};
  head.xDest = dest_logical.left;
  head.yDest = dest_logical.top;
  head.cxDest = dest_logical.right - dest_logical.left;
  head.cyDest = dest_logical.bottom - dest_logical.top;
  head.cxSrc = source.rect.right - source.rect.left;
  head.cySrc = source.rect.bottom - source.rect.top;
  head.offBmiSrc = static_cast<DWORD>(kEmrPrefix + sizeof head);
  // A 32-bit DIB has no colour table, so the header is the whole of this part and the pixels start
  // right after it.
  head.cbBmiSrc = sizeof(BITMAPINFOHEADER);
  head.offBitsSrc = head.offBmiSrc + head.cbBmiSrc;
  head.cbBitsSrc = static_cast<DWORD>(dib.size() - sizeof(BITMAPINFOHEADER));
  head.iUsageSrc = DIB_RGB_COLORS;
  head.dwRop = rop;
  std::vector<uint8_t> bytes(sizeof head + dib.size());
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, dib.data(), dib.size());
  dc.recorder->Append(EMR_STRETCHDIBITS, bytes.data(), bytes.size());
}

}  // namespace

QDWIN_API int StretchDIBits(HDC hdc, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                            int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  BlitSource source;
  // The DIB is decoded even for a ROP that ignores the source, so an unreadable header makes the
  // call fail in every case.
  source.surface = DibSource(info, bits, src_x, src_y, src_width, src_height, &source.rect);
  if (!source.surface) return 0;
  const RECT logical{x, y, x + width, y + height};
  RecordStretchDib(*dc, logical, source, rop);
  const bool ok = BlitToDevice(*dc, dc->ToDeviceRect(logical), source, rop);
  // Neither the record nor the drawing needs the surface any more. The early returns above come
  // before it exists, so this is its one release.
  cairo_surface_destroy(source.surface);
  // Success is reported as the number of source rows, not of destination rows.
  return ok ? std::abs(src_height) : 0;
}

QDWIN_API int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int src_x, int src_y,
                                UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  const int dib_height = std::abs(info->bmiHeader.biHeight);
  // A lines value above the DIB's height is accepted, and comes back unchanged as the result.
  if (start != 0 || lines < UINT(dib_height)) return 0;  // banded transfers are not supported
  BlitSource source;
  source.surface = DibSource(info, bits, src_x, src_y, int(width), int(height), &source.rect);
  if (!source.surface) return 0;
  // No scaling: the destination is width x height device pixels at the mapped point.
  const POINT at = dc->ToDevice(POINT{x, y});
  // Drawn from device pixels directly, so the sizes match the source and no mapping can bring in a
  // scale.
  const RECT device{at.x, at.y, at.x + int(width), at.y + int(height)};
  // The record holds logical units, so the pixel size is converted back through the DC's mapping
  // for it alone.
  const RECT logical{x, y, x + dc->LogicalWidthOf(int(width)), y + dc->LogicalHeightOf(int(height))};
  RecordStretchDib(*dc, logical, source, SRCCOPY);
  const bool ok = BlitToDevice(*dc, device, source, SRCCOPY);
  cairo_surface_destroy(source.surface);
  return ok ? int(lines) : 0;
}
