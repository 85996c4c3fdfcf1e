// QDM_DRAWTODC and QDM_GETPRINTERDC: the document drawn into any DC a host hands over, from
// a document position in millimetres (or a rectangle in the DC's units), and a DC for the
// window's formatting printer.
#include <algorithm>
#include <cstdint>

#include "core/editor_instance.h"
#include "layout/formatting_device.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_window_view.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/printing.h"

namespace qd {
namespace {

// 0x4002 and 0x8001 are refused; 0x4001 and 0x8002 pass.
bool RefusedViewMode(uint16_t mode) {
  return ((mode & 0x4000) != 0 && (mode & 0x2) != 0) || ((mode & 0x8000) != 0 && (mode & 0x1) != 0);
}

POINT PhysicalOffsets(HDC dc) {
  if (GetObjectType(dc) == OBJ_ENHMETADC) return POINT{0, 0};
  // A printer DC's origin is the corner of the printable area. The negative shift makes positions
  // count from the paper's edge: an offset of 150 gives -150.
  return POINT{-GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY)};
}

// The requested rectangle in twips; may move the vertical scroll position to the start.
RECT RequestRect(HDC dc, const QDDRAWREQUEST& request, CEditorInstance* instance) {
  if ((request.flags & QDDRAW_DEVICE_UNITS) != 0) {
    POINT corners[2] = {{request.target.left, request.target.top}, {request.target.right, request.target.bottom}};
    // Needs the twips mapping and the zero viewport origin that DrawToDC sets first; after its
    // second origin change the corners would come out shifted.
    DPtoLP(dc, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  // A second call from the same start goes on below what the first one drew.
  const int32_t start = request.target.top + (request.target.top == request.second.top ? 1 : 0);
  // The start goes into the scroll position, so the rectangle's top is 0. With top and second.top
  // 100 and bottom 200, start is 101: scroll 5725, height 99 mm or 5612 twips.
  instance->scroll_y = MillimetresToTwips(start);
  return RECT{MillimetresToTwips(request.target.left), 0, MillimetresToTwips(request.target.right),
              MillimetresToTwips(request.target.bottom - start)};
}

// Without a request: the window's own place, at zoom 100, in the target's device units.
RECT WindowPlaceRect(HWND window, HDC dc, CEditorInstance* instance, POINT offsets) {
  HDC own = GetDC(window);
  const int dpi_x = own != nullptr ? GetDeviceCaps(own, LOGPIXELSX) : 96;
  const int dpi_y = own != nullptr ? GetDeviceCaps(own, LOGPIXELSY) : 96;
  if (own != nullptr) ReleaseDC(window, own);
  POINT corner{PixelsToTwips(instance->window_rect.left, dpi_x, 100), PixelsToTwips(instance->window_rect.top, dpi_y, 100)};
  LPtoDP(dc, &corner, 1);
  // Set before GetClipBox, which answers in logical units relative to this origin.
  SetViewportOrgEx(dc, corner.x + offsets.x, corner.y + offsets.y, nullptr);
  RECT clip{};
  GetClipBox(dc, &clip);
  return RECT{0, 0, instance->document_width, std::min(clip.bottom - clip.top, instance->document_height)};
}

}  // namespace

int32_t MillimetresToTwips(int32_t millimetres) {
  // 14400 / 254 is 1440 / 25.4 in whole numbers. 100 mm gives 5669 twips, which convert back to 99
  // mm, since both divisions drop the fraction.
  const int64_t twips = int64_t{millimetres} * 14400 / 254;
  return static_cast<int32_t>(std::clamp<int64_t>(twips, INT32_MIN, 0x7FFFFFFF));
}

int32_t TwipsToMillimetres(int32_t twips) { return static_cast<int32_t>(int64_t{twips} * 254 / 14400); }

LRESULT DrawToDC(HDC dc, HWND window, const QDDRAWREQUEST* request, CEditorInstance* instance) {
  const uint16_t zoom = request != nullptr && (request->flags & QDDRAW_ZOOM_VALID) != 0 ? request->zoom : 100;
  const uint16_t old_zoom = instance->zoom;
  const int32_t old_scroll = instance->scroll_y;
  instance->zoom = zoom;
  const int saved = SaveDC(dc);
  POINT old_origin{};
  // With a request, the host's origin is added back once the rectangle is converted, so the
  // drawing stays where the host placed it.
  SetViewportOrgEx(dc, 0, 0, &old_origin);
  SetTwipsMapping(dc, 0, zoom, 2, instance);
  const POINT d = PhysicalOffsets(dc);
  RECT rect{};
  uint32_t flags = 0x22;
  if (request != nullptr) {
    flags = request->flags;
    rect = RequestRect(dc, *request, instance);
    if ((request->flags & QDDRAW_PLACE_OBJECTS) != 0) PlaceViewChildWindows(window, instance, nullptr);
    SetViewportOrgEx(dc, old_origin.x + d.x, old_origin.y + d.y, nullptr);
    PaintPageUnderlay(window, dc, rect, instance, flags, request->transparency, nullptr);
    // The underlay covers the whole frame, the text just the inner height: top and bottom margins
    // of 100 and a border of 20 take off 240.
    rect.bottom -= instance->frame_margins[1] + instance->frame_margins[3] + 2 * instance->border_width;
  } else {
    rect = WindowPlaceRect(window, dc, instance, d);
    PaintPageUnderlay(window, dc, rect, instance, flags, 0, nullptr);
  }
  const int32_t reached = PaintPrintBand(window, dc, rect, instance, flags, rect);
  RestoreDC(dc, saved);
  instance->zoom = old_zoom;
  instance->scroll_y = old_scroll;
  // The 0x10000 bit tells a drawing that reached 0 from a refusal. Reaching 14400 twips gives 254
  // mm, so 0x100FE.
  return 0x10000 | (TwipsToMillimetres(reached) & 0xFFFF);
}

bool IsDrawToDcRefused(const CEditorInstance* instance) { return RefusedViewMode(instance->view_mode); }

HDC CreatePrinterDC(const CEditorInstance* instance) {
  const uint16_t device = instance->formatting_device;
  if (device == kDeviceDisplay) return nullptr;
  // A value of 0 is treated like the default printer.
  if (device == kDeviceDefaultPrinter || device == 0) return CreateDeviceFromString(nullptr, 0);
  WCHAR name[kDeviceNameCapacity] = {};
  // An atom without a name gives no DC rather than the default printer's.
  if (GetDeviceAtomName(device, name, kDeviceNameCapacity) == 0) return nullptr;
  return CreateDeviceFromString(name, 0);
}

}  // namespace qd
