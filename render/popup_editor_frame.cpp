/*
 * Draws the open comment pop-up into an exported image of its parent window: first the filled,
 * outlined box, then the objects inside it. PaintPopupEditorFrame takes the pop-up's place on
 * screen, turns it into view twips and stops if that misses the exported area. ReadLook then
 * copies colours and sizes from the pop-up's own instance. Two altered copies of the owner's
 * output device place the frame and the content, so the shared device keeps its origins.
 */
#include "render/popup_editor_frame.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/window_frame.h"
#include "fields/field_services.h"
#include "layout/layout_pass.h"
#include "layout/output_device.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_frame_painting.h"
#include "qdsvggen.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/device_mapping.h"

namespace qd {
namespace {


struct PopupLook {
  COLORREF fill = 0;
  COLORREF line = 0;
  int32_t border = 0;
  int32_t margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
};

bool ReadLook(HWND popup, PopupLook* look) {
  // The look is copied out so that the lock object is gone before any painting starts.
  LockedInstance locked(popup);
  if (!locked) return false;
  look->fill = ResolveAutomaticColour(locked->background_color, COLOR_WINDOW);
  look->line = ResolveAutomaticColour(locked->border_color, COLOR_WINDOWTEXT);
  look->border = locked->border_width;
  look->margin_left = locked->frame_margins[0];
  look->margin_top = locked->frame_margins[1];
  look->margin_right = locked->frame_margins[2];
  look->margin_bottom = locked->frame_margins[3];
  return true;
}

// The pop-up's window rectangle in the owner's view twips (client origin).
RECT PopupInViewTwips(HWND window, HWND popup, CEditorInstance* instance) {
  RECT place{};
  GetWindowRect(popup, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  // The window's own resolution, as the exported area was measured, not the export device's.
  OutputDevice* exporting = instance->output_device;
  // Put back right after the two resolution queries, because the caller copies the device this
  // points to.
  instance->output_device = nullptr;
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  ReleaseDC(window, dc);
  instance->output_device = exporting;
  // A zoom of 0 would make the divisors below zero.
  const int zoom = std::max<int>(instance->zoom, 1);
  return RECT{MulDiv(place.left, kTwipsPerInchAtZoom, dpi_x * zoom), PixelsToTwips(place.top, dpi_y, zoom),
              MulDiv(place.right, kTwipsPerInchAtZoom, dpi_x * zoom), PixelsToTwips(place.bottom, dpi_y, zoom)};
}

}  // namespace

void PaintPopupEditorFrame(HWND window, CEditorInstance* instance, OutputContext out, const RECT& area,
                           ExportImageOptions* options, uint32_t flags, uint32_t target) {
  HWND popup = GetCommentPopupWindow();
  // The device is dereferenced below, so without one nothing is drawn.
  if (popup == nullptr || !IsWindow(popup) || GetParent(popup) != window || instance->output_device == nullptr) return;
  const RECT twips = PopupInViewTwips(window, popup, instance);
  RECT meet{};
  if (!IntersectRect(&meet, &twips, &area)) return;
  PopupLook look{};
  if (!ReadLook(popup, &look)) return;
  OutputDevice mapping = *instance->output_device;
  // The rectangle counts from the client origin, so the document origin must not shift it.
  mapping.layout_origin_x = mapping.layout_origin_y = 0;
  const RECT device = MapRectToDevice(&mapping, twips);
  const int32_t border = MapWidthToDevice(&mapping, look.border);
  if (target == kDrawSvg) {
    HSVGDOC svg = out.svg();
    (void)SVG_SetFill(svg, 255, GetRValue(look.fill), GetGValue(look.fill), GetBValue(look.fill));
    (void)SVG_SetStroke(svg, 255, GetRValue(look.line), GetGValue(look.line), GetBValue(look.line),
                        std::max<int32_t>(1, border / 4));
    (void)SVG_DrawRoundedRectangle(svg, &device, 2 * border, 2 * border, 0);
    (void)SVG_ClearStroke(svg);
  } else {
    DrawRoundedFrame(out.dc(), device, border, look.fill, look.line, 100);
  }
  const int32_t left = look.margin_left + look.border;
  const int32_t top = look.margin_top + look.border;
  // The band is in the content's own coordinates, starting at 0,0. With width 4000, side margins
  // of 100 and border 50 it is 4000 - 150 - 100 - 50 = 3700 wide.
  const RECT band{0, 0, twips.right - twips.left - left - look.margin_right - look.border,
                  twips.bottom - twips.top - top - look.margin_bottom - look.border};
  OutputDevice content = mapping;
  // Moves the content's 0,0 to the inner corner of the frame: a pop-up at 3000 with inset 150
  // shifts the origin by -3150.
  content.layout_origin_x -= twips.left + left;
  content.layout_origin_y -= twips.top + top;
  const ObjectPage page{out, target, options, flags, 0, POINT{}};
  PaintNestedWindowObjects(popup, page, content, band);
}

}  // namespace qd
