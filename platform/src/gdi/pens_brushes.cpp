// Creating pens and brushes. Objects are immutable once made; a pattern brush keeps its own
// copy of the bitmap's pixels, so the bitmap may be deleted while the brush lives on.
#include "gdi/gdi_objects.h"

namespace qdwin::gdi {
namespace {

// Takes ownership of `object`. If no handle can be made the object is deleted and null returned,
// so callers must not touch it after this call.
template <typename H, typename T>
H Register(HandleKind kind, T* object) {
  const uint64_t value = AddHandle(kind, object);
  if (value == 0) {
    delete object;
    return nullptr;
  }
  return ToHandle<H>(value);
}

// The caller owns the copy. The SOURCE operator replaces the new surface's pixels instead of
// blending the source over them.
cairo_surface_t* CopySurface(cairo_surface_t* source, int width, int height) {
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

}  // namespace
}  // namespace qdwin::gdi

using namespace qdwin::gdi;
using qdwin::HandleKind;

QDWIN_API HPEN CreatePen(int style, int width, COLORREF color) {
  // The basic styles are consecutive values, so one range test is enough. It leaves out
  // PS_USERSTYLE and PS_ALTERNATE, which only ExtCreatePen accepts.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto* pen = new PenObject;
  pen->style = static_cast<UINT>(style);
  // A negative width is stored as 0, which PenDeviceWidth turns into one pixel.
  pen->width = width < 0 ? 0 : width;
  pen->color = color & 0x00FFFFFF;
  // Styled cosmetic pens are one pixel wide, as on Windows.
  if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) pen->style = PS_SOLID;
  return Register<HPEN>(HandleKind::Pen, pen);
}

QDWIN_API HPEN CreatePenIndirect(const LOGPEN* record) {
  if (!record) return nullptr;
  return CreatePen(static_cast<int>(record->lopnStyle), record->lopnWidth.x, record->lopnColor);
}

QDWIN_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                            const DWORD* style_entries) {
  if (!brush) return nullptr;
  const DWORD kind = style & PS_STYLE_MASK;
  // PS_USERSTYLE needs 1 to 16 entries and an array to read them from; other styles must pass a
  // count of 0, so PS_DASH with two entries is refused.
  if (kind == PS_USERSTYLE ? (style_count == 0 || style_count > 16 || !style_entries) : style_count != 0)
    return nullptr;
  if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
  auto* pen = new PenObject;
  // The whole style word is kept, since StrokePolyline later reads the join bits from it.
  pen->style = style;
  pen->width = static_cast<int>(width);
  pen->color = brush->lbColor & 0x00FFFFFF;
  // This flag makes the metafile recorder write the pen as EMR_EXTCREATEPEN, which has room for
  // the brush style, hatch and dash entries.
  pen->extended = true;
  pen->brush_style = brush->lbStyle;
  pen->hatch = brush->lbHatch;
  if (kind == PS_USERSTYLE) pen->user_style.assign(style_entries, style_entries + style_count);
  return Register<HPEN>(HandleKind::Pen, pen);
}

QDWIN_API HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new BrushObject;
  brush->style = BS_SOLID;
  brush->color = color & 0x00FFFFFF;
  return Register<HBRUSH>(HandleKind::Brush, brush);
}

QDWIN_API HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // Checked before the brush is allocated, so a refused hatch leaves nothing to free.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* brush = new BrushObject;
  brush->style = BS_HATCHED;
  brush->color = color & 0x00FFFFFF;
  brush->hatch = static_cast<ULONG_PTR>(hatch);
  return Register<HBRUSH>(HandleKind::Brush, brush);
}

QDWIN_API HBRUSH CreatePatternBrush(HBITMAP handle) {
  const BitmapObject* bitmap = LookupBitmap(handle);
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  auto* brush = new BrushObject;
  brush->style = BS_PATTERN;
  brush->hatch = reinterpret_cast<ULONG_PTR>(handle);
  // The flush completes cairo's own pending drawing; marking the surface dirty then makes cairo
  // reread pixels changed directly in memory. Both must come before the copy, and in this order,
  // or the brush could keep old pixels.
  cairo_surface_flush(bitmap->surface);
  cairo_surface_mark_dirty(bitmap->surface);  // a DIB section's pixels may be new
  brush->pattern = CopySurface(bitmap->surface, bitmap->width, bitmap->height);
  // The copy is RGB24 whatever the bitmap's depth, so the fact that it was one bit per pixel has
  // to be remembered separately.
  brush->mono_pattern = bitmap->bits_pixel == 1;
  return Register<HBRUSH>(HandleKind::Brush, brush);
}

QDWIN_API HBRUSH CreateBrushIndirect(const LOGBRUSH* record) {
  if (!record) return nullptr;
  // lbHatch changes meaning with the style: a hatch index for BS_HATCHED, a bitmap handle for
  // BS_PATTERN, and not read for BS_SOLID or BS_NULL. Going through the other creators applies
  // their colour mask and range checks here as well.
  switch (record->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(record->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(record->lbHatch), record->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(record->lbHatch));
    case BS_NULL: {
      auto* brush = new BrushObject;
      brush->style = BS_NULL;
      return Register<HBRUSH>(HandleKind::Brush, brush);
    }
    default: return nullptr;
  }
}
