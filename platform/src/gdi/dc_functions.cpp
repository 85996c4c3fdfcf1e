// Creating and deleting device contexts, SaveDC/RestoreDC and GetDeviceCaps.
//
// Memory DCs start with the 1x1 stock bitmap and take the resolution of the DC they are
// compatible with (the screen when none). RestoreDC re-attaches the bitmap surface when the
// saved state held another bitmap.
#include <memory>

#include "gdi/desktop.h"
#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_recorder.h"
#include "gdi/printers.h"

namespace qdwin::gdi {

HDC CreateMemoryDC(const DeviceContext* like) {
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::Memory;
  if (like) {
    dc->log_pixels_x = like->log_pixels_x;
    dc->log_pixels_y = like->log_pixels_y;
    dc->technology = like->technology;
  }
  SelectDefaults(*dc);
  const BitmapObject* bitmap = LookupBitmap(dc->state.bitmap);
  if (!bitmap) return nullptr;
  AttachSurface(*dc, bitmap->surface, bitmap->width, bitmap->height);
  dc->bits_pixel = 1;
  return RegisterDC(std::move(dc));
}

static HDC CreateDisplayDC() {
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::Display;
  SelectDefaults(*dc);
  AttachSurface(*dc, DesktopSurface(), kDesktopWidth, kDesktopHeight);
  return RegisterDC(std::move(dc));
}

// A DC whose own device is a 1x1 nothing: information contexts.
void AttachNullSurface(DeviceContext& dc) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  const int width = dc.width, height = dc.height;
  AttachSurface(dc, surface, width, height);
  cairo_surface_destroy(surface);
}

static void ReattachBitmap(DeviceContext& dc, HBITMAP before) {
  if (dc.kind != DcKind::Memory || dc.state.bitmap == before) return;
  if (const BitmapObject* bitmap = LookupBitmap(dc.state.bitmap)) {
    AttachSurface(dc, bitmap->surface, bitmap->width, bitmap->height);
    dc.bits_pixel = bitmap->bits_pixel == 1 ? 1 : 32;
  }
}

int DeviceCaps(const DeviceContext& dc, int index) {
  const bool printer = dc.technology == DT_RASPRINTER;
  // Screen DCs of every kind report the screen, as on Windows.
  const int width = printer ? dc.width : kDesktopWidth;
  const int height = printer ? dc.height : kDesktopHeight;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc.technology;
    case HORZSIZE: return static_cast<int>(RoundDiv(int64_t{width} * 254, int64_t{dc.log_pixels_x} * 10));
    case VERTSIZE: return static_cast<int>(RoundDiv(int64_t{height} * 254, int64_t{dc.log_pixels_y} * 10));
    case HORZRES: return width;
    case VERTRES: return height;
    case DESKTOPHORZRES: return width;
    case DESKTOPVERTRES: return height;
    case BITSPIXEL: return dc.kind == DcKind::Memory ? dc.bits_pixel : (printer ? 24 : 32);
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS:
      return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_ANY | TC_SF_X_YINDEP | TC_SA_DOUBLE |
             TC_SA_INTEGER | TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE |
             TC_VA_ABLE;
    case CLIPCAPS: return CP_RECTANGLE | CP_REGION;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX: return dc.log_pixels_x;
    case LOGPIXELSY: return dc.log_pixels_y;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? dc.physical.cx : 0;
    case PHYSICALHEIGHT: return printer ? dc.physical.cy : 0;
    case PHYSICALOFFSETX: return printer ? dc.physical_offset.x : 0;
    case PHYSICALOFFSETY: return printer ? dc.physical_offset.y : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA | SB_GRAD_RECT;
    case COLORMGMTCAPS: return 0;
    default: return 0;
  }
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API HDC CreateCompatibleDC(HDC hdc) {
  const DeviceContext* like = nullptr;
  if (hdc) {
    like = LookupDC(hdc);
    if (!like) return nullptr;
  }
  return CreateMemoryDC(like);
}

static bool IsDisplayDriver(LPCWSTR driver) {
  static const char16_t kDisplay[] = u"DISPLAY";
  if (!driver) return false;
  for (int i = 0; kDisplay[i]; ++i) {
    char16_t c = driver[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kDisplay[i]) return false;
  }
  return driver[7] == 0;
}

QDWIN_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR /*port*/, const DEVMODEW* devmode) {
  if (IsDisplayDriver(driver) || (IsDisplayDriver(device) && !driver)) return CreateDisplayDC();
  return CreatePrinterDC(device, devmode, false);
}

QDWIN_API HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR /*port*/, const DEVMODEW* devmode) {
  if (IsDisplayDriver(driver) || (IsDisplayDriver(device) && !driver)) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Information;
    dc->width = kDesktopWidth;
    dc->height = kDesktopHeight;
    SelectDefaults(*dc);
    AttachNullSurface(*dc);
    return RegisterDC(std::move(dc));
  }
  return CreatePrinterDC(device, devmode, true);
}

QDWIN_API BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  return DestroyDC(hdc) ? TRUE : FALSE;
}

QDWIN_API int SaveDC(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return 0;
  Record(*dc, EMR_SAVEDC, nullptr, 0);
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

QDWIN_API BOOL RestoreDC(HDC hdc, int level) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || level == 0) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  const int target = level < 0 ? depth + level + 1 : level;  // the 1-based entry to restore
  if (target < 1 || target > depth) return FALSE;
  const LONG relative = target - depth - 1;
  Record(*dc, EMR_RESTOREDC, &relative, sizeof relative);
  const HBITMAP before = dc->state.bitmap;
  dc->state = dc->saved[static_cast<size_t>(target - 1)];
  dc->saved.resize(static_cast<size_t>(target - 1));
  ReattachBitmap(*dc, before);
  dc->ClipChanged();
  return TRUE;
}

QDWIN_API int GetDeviceCaps(HDC hdc, int index) {
  const DeviceContext* dc = LookupDC(hdc);
  return dc ? DeviceCaps(*dc, index) : 0;
}
