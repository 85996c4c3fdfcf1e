// The GDI test interface: the desktop as PNG, pixels of windows, live object counts.
#include <cairo.h>

#include "gdi/desktop.h"
#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"
#include "qdwin/test_gdi.h"
#include "qdwin/user.h"
#include "text/font_object.h"

using namespace qdwin::gdi;
using qdwin::HandleKind;

// Lets tests see the result of drawing: the shared desktop surface can be saved, sampled or
// painted over, and live handles counted by kind. Functions that read the surface flush it first,
// so that pending cairo drawing has reached its pixels. The window functions read the desktop at
// the window's place, so anything drawn over the window shows up too.
QDWIN_API BOOL QdTestSaveDesktopPng(const char* path) {
  if (!path) return FALSE;
  cairo_surface_t* desktop = DesktopSurface();
  cairo_surface_flush(desktop);
  return cairo_surface_write_to_png(desktop, path) == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}

QDWIN_API BOOL QdTestSaveWindowPng(HWND hwnd, const char* path) {
  RECT r{};
  if (!path || !GetWindowRect(hwnd, &r) || r.right <= r.left || r.bottom <= r.top) return FALSE;
  cairo_surface_t* desktop = DesktopSurface();
  cairo_surface_flush(desktop);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.right - r.left, r.bottom - r.top);
  cairo_t* cr = cairo_create(image);
  // The negative offset brings the window's corner to (0, 0): for a window at (100, 50), desktop
  // pixel (100, 50) lands on the image's first pixel. Parts beyond the desktop stay black.
  cairo_set_source_surface(cr, desktop, -r.left, -r.top);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok ? TRUE : FALSE;
}

QDWIN_API COLORREF QdTestGetPixel(HWND hwnd, int x, int y) {
  POINT p{x, y};
  // The pixel is read straight from memory below, so a point off the desktop has to be turned away
  // here.
  if (!ClientToScreen(hwnd, &p) || p.x < 0 || p.y < 0 || p.x >= kDesktopWidth || p.y >= kDesktopHeight)
    return CLR_INVALID;
  cairo_surface_t* desktop = DesktopSurface();
  cairo_surface_flush(desktop);
  const auto* data = cairo_image_surface_get_data(desktop);
  const int stride = cairo_image_surface_get_stride(desktop);
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(p.y) * stride)[p.x];
  // Red is the high byte in cairo's pixel but the low byte in a COLORREF: 0x112233 becomes
  // 0x332211.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

QDWIN_API UINT QdTestCountGdiObjects(UINT kind) {
  auto live = [](HandleKind k) {
    // The stock objects are made on first use: count them before reading the total.
    const uint32_t stock = StockCount(k);
    return qdwin::CountHandles(k) - stock;
  };
  switch (kind) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return live(HandleKind::Pen);
    case OBJ_BRUSH: return live(HandleKind::Brush);
    case OBJ_FONT: return live(HandleKind::Font);
    case OBJ_BITMAP: return live(HandleKind::Bitmap);
    case OBJ_REGION: return live(HandleKind::Region);
    // These DC types share one handle kind, so each of them returns the same total.
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_ENHMETADC: return qdwin::CountHandles(HandleKind::DeviceContext);
    case OBJ_ENHMETAFILE: return qdwin::CountHandles(HandleKind::EnhMetafile);
    default: return 0;
  }
}

QDWIN_API void QdTestClearDesktop(COLORREF color) {
  cairo_surface_t* desktop = DesktopSurface();
  cairo_t* cr = cairo_create(desktop);
  SetSourceColor(cr, color);
  // Paints the whole surface without a DC, so no window's visible region limits it.
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(desktop);
}
