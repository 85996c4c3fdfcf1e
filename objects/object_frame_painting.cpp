/*
 * Paints a nested editor window into the page of the editor that owns it. For the printer the
 * frame window is sent a message and draws itself into the device rectangle. For other targets the
 * background and border are drawn here from a copied set of attributes, and the content follows
 * through a copy of the owner's mapping whose origin is moved inside border and margins. That
 * content goes in layers, with one pass over the objects before the text and one after it, so the
 * order of the calls decides what covers what.
 */
#include "objects/object_frame_painting.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "layout/layout_pass.h"
#include "layout/output_device.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/device_mapping.h"
#include "render/draw_fills.h"
#include "render/header_footer_drawing.h"
#include "render/view_state_scope.h"

namespace qd {
namespace {

constexpr uint32_t kStyleOwnBackground = 0x1;
constexpr uint32_t kStyleBorder = 0x8;
constexpr uint32_t kStyleNoGreyOutline = 0x40000;
constexpr uint32_t kBehaviour2DoubleBorder = 0x80000;
constexpr uint32_t kColourNone = 0x60000000;
constexpr uint16_t kFrameOnPrinterFlags = 0x2E;
constexpr int32_t kOutlineWidth = 15;

// What the frame's page painting reads of its instance.
struct FrameLook {
  uint32_t style = 0;
  uint32_t behaviour2 = 0;
  uint32_t background = kColourNone;
  uint32_t border_colour = 0;
  int32_t border = 0;
  int32_t margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  uint16_t zoom = 100;
};

// Copies the attributes so that the lock is gone before painting starts; PaintNestedWindowObjects
// locks the same window again later. On false the look still holds its defaults.
bool ReadLook(HWND frame, FrameLook* look) {
  LockedInstance locked(frame);
  if (!locked) return false;
  look->style = locked->style_options;
  look->behaviour2 = locked->behaviour_options2;
  look->background = locked->background_color;
  look->border_colour = locked->border_color;
  look->border = locked->border_width;
  look->margin_left = locked->frame_margins[0];
  look->margin_top = locked->frame_margins[1];
  look->margin_right = locked->frame_margins[2];
  look->margin_bottom = locked->frame_margins[3];
  return true;
}

// On the printer the frame draws itself into the device rectangle (its own background,
// border and margins).
void PaintFrameOnPrinter(HWND frame, const ObjectPage& page, const CEditorInstance* owner, const RECT& device,
                         int transparency) {
  HDC dc = page.out.dc();
  // The mapping is reset because the request carries device units; restoring the saved state gives
  // the rest of the page its mapping back.
  const int saved = SaveDC(dc);
  (void)ResetMapping(dc);
  QDDRAWREQUEST request{};
  request.target = device;
  request.second = device;
  request.flags = kFrameOnPrinterFlags;
  request.zoom = owner->zoom;
  request.transparency = static_cast<WORD>(transparency);
  SendMessageW(frame, QDM_DRAWTODC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request));
  RestoreDC(dc, saved);
}

}  // namespace

void PaintNestedWindowObjects(HWND nested, const ObjectPage& page, const OutputDevice& device, const RECT& band) {
  if (nested == nullptr || band.right <= band.left || band.bottom <= band.top) return;
  // The inner instance is pointed at this local copy, so that pointer must not outlive the call.
  OutputDevice own = device;
  {
    // This lock ends with the block, before the text is drawn by window handle. The second pass
    // therefore locks again and rereads the object count.
    LockedInstance locked(nested);
    if (!locked) return;
    CEditorInstance* inner = locked.get();
    const ViewStateScope scope(inner);
    // The band counts from the window's own (0, 0), so its scroll position must not shift the
    // objects.
    inner->scroll_x = inner->scroll_y = 0;
    inner->output_device = &own;
    if (inner->object_count != 0) PaintObjectsInZOrder(nested, inner, page, band, true);
  }
  (void)DrawHeaderFooterToExport(nested, static_cast<HDC>(page.out.handle()), own, band, page.options,
                                 page.export_flags, page.target);
  LockedInstance locked(nested);
  if (!locked || locked->object_count == 0) return;
  CEditorInstance* inner = locked.get();
  const ViewStateScope scope(inner);
  inner->scroll_x = inner->scroll_y = 0;
  inner->output_device = &own;
  PaintObjectsInZOrder(nested, inner, page, band, false);
}

void PaintTextFrameToTarget(HWND frame, const ObjectPage& page, CEditorInstance* owner, const RECT& rect,
                            const RECT& device, int transparency) {
  if (frame == nullptr) return;
  if (page.target == kDrawPrinter) {
    PaintFrameOnPrinter(frame, page, owner, device, transparency);
    return;
  }
  FrameLook look{};
  if (!ReadLook(frame, &look)) return;
  const OutputDevice* mapping = owner->output_device;
  // Transparency 255 leaves the background out altogether, 0 or less fills it solid, and 55 gives
  // an alpha of 200.
  if ((look.style & kStyleOwnBackground) != 0 && look.background != kColourNone && transparency < 255) {
    const COLORREF fill = ResolveAutomaticColour(look.background, COLOR_WINDOW);
    if (transparency <= 0) {
      Draw_FillRect(page.out, nullptr, fill, device, page.target);
    } else {
      (void)Draw_AlphaRect(page.out, nullptr, device, fill, static_cast<uint8_t>(255 - transparency), page.target);
    }
  }
  const bool bordered = (look.style & kStyleBorder) != 0 && look.border > 0;
  const bool doubled = bordered && (look.behaviour2 & kBehaviour2DoubleBorder) != 0;
  if (bordered) {
    const COLORREF colour = ResolveAutomaticColour(look.border_colour, COLOR_WINDOWTEXT);
    const int32_t w = MapWidthToDevice(mapping, look.border);
    Draw_Frame(page.out, nullptr, colour, device, w, page.target);
    if (doubled) {
      const int32_t h = MapHeightToDevice(mapping, look.border);
      // The second line starts two border widths in, which leaves a gap one width wide between the
      // lines.
      const RECT inner{device.left + 2 * w, device.top + 2 * h, device.right - 2 * w, device.bottom - 2 * h};
      Draw_Frame(page.out, nullptr, colour, inner, w, page.target);
    }
  } else if ((page.flags & kPaintObjectFrames) != 0 && look.border == 0 && (look.style & kStyleNoGreyOutline) == 0) {
    // Reached only with a stored border width of exactly 0; a frame whose border style is off but
    // whose width is set gets no outline.
    Draw_Frame(page.out, nullptr, kGreyBoxColour, device, kOutlineWidth, page.target);
  }
  // A double border takes line, gap and line: a width of 20 gives an inset of 60.
  const int32_t inset = bordered ? (doubled ? 3 : 1) * look.border : 0;
  const int32_t left = look.margin_left + inset;
  const int32_t top = look.margin_top + inset;
  // With a frame 3000 wide, side margins of 100 and an inset of 60, left is 160 and the band is
  // 3000 - 160 - 100 - 60 = 2680 wide. Margins that eat up the frame give an empty band, which
  // PaintNestedWindowObjects turns away.
  const RECT band{0, 0, rect.right - rect.left - left - look.margin_right - inset,
                  rect.bottom - rect.top - top - look.margin_bottom - inset};
  if (mapping == nullptr) return;
  OutputDevice content = *mapping;
  // With rect.left 1000 and left 160 the origin moves by -1160, so the content's 0 lands where the
  // owner's 1160 does.
  content.layout_origin_x -= rect.left + left;
  content.layout_origin_y -= rect.top + top;
  PaintNestedWindowObjects(frame, page, content, band);
}

}  // namespace qd
