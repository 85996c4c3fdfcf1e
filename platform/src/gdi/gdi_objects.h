// The GDI objects behind HPEN, HBRUSH, HBITMAP and HRGN (fonts live in platform/src/text/),
// and the stock objects.
//
// What stays true: an object is owned by the handle table entry that names it and freed by
// DeleteObject (never while selected into a DC); stock objects are made once per process,
// are never freed, and DeleteObject on them answers TRUE and does nothing. A bitmap's
// surface is RGB24 (alpha ignored, as a device bitmap) or, for a 32-bit DIB section,
// ARGB32 with the caller's alpha; a 1-bit bitmap is kept as RGB24 black and white.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "gdi/device_context.h"

namespace qdwin::gdi {

struct PenObject {
  UINT style = PS_SOLID;  // PS_* style, endcap, join, type bits
  int width = 0;          // logical units; 0 is one pixel
  COLORREF color = 0;
  bool extended = false;  // made by ExtCreatePen (GetObjectW gives EXTLOGPEN)
  UINT brush_style = BS_SOLID;
  ULONG_PTR hatch = 0;
  std::vector<DWORD> user_style;
  int Style() const { return static_cast<int>(style & PS_STYLE_MASK); }
  bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct BitmapObject {
  BitmapObject() = default;
  BitmapObject(const BitmapObject&) = delete;
  BitmapObject& operator=(const BitmapObject&) = delete;
  ~BitmapObject();
  int width = 0;
  int height = 0;
  int bits_pixel = 32;         // what GetObjectW reports: 1, 24 or 32
  cairo_surface_t* surface = nullptr;  // owned reference
  bool dib_section = false;
  void* dib_bits = nullptr;    // the caller's pointer for a DIB section (the surface data)
  SIZE dimension{0, 0};        // SetBitmapDimensionEx
};

struct BrushObject {
  BrushObject() = default;
  BrushObject(const BrushObject&) = delete;
  BrushObject& operator=(const BrushObject&) = delete;
  ~BrushObject();
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;                 // HS_* for hatched brushes; the HBITMAP for patterns
  cairo_surface_t* pattern = nullptr;  // BS_PATTERN: a copy of the bitmap's pixels (owned)
  bool mono_pattern = false;           // 1-bit pattern: 0 → text colour, 1 → background
};

struct RegionObject {
  Region region;
};

PenObject* LookupPen(HPEN pen);
BrushObject* LookupBrush(HBRUSH brush);
BitmapObject* LookupBitmap(HBITMAP bitmap);
RegionObject* LookupRegion(HRGN region);

// Stock objects (made at first use). IsStockObject is true for every one of them.
HGDIOBJ StockObject(int index);
bool IsStockObject(HGDIOBJ object);
int StockIndexOf(HGDIOBJ object);  // -1 when not stock
// The 1x1 monochrome bitmap a new memory DC holds.
HBITMAP StockBitmap();
// Live stock objects of a handle kind (tests subtract them from the counts).
uint32_t StockCount(HandleKind kind);

// Makes a bitmap object with a new RGB24 surface; null on failure.
HBITMAP CreateBitmapObject(int width, int height, int bits_pixel);
// A brush as drawing reads it; `pattern` is borrowed from the brush object.
struct BrushView {
  UINT style = BS_NULL;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;
  cairo_surface_t* pattern = nullptr;
  bool mono_pattern = false;
  bool Null() const { return style == BS_NULL; }
};
// The pen and brushes a DC draws with (DC_PEN/DC_BRUSH resolved to the DC colours).
PenObject ResolvedPen(const DeviceContext& dc);
BrushView ResolveBrush(const DeviceContext& dc, HBRUSH brush);
inline BrushView SelectedBrush(const DeviceContext& dc) { return ResolveBrush(dc, dc.state.brush); }

}  // namespace qdwin::gdi
