// Page frame, headers and footers of a printed page (see printing_page_parts.h).
#include "render/printing_page_parts.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "layout/layout_requests.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/header_footer_drawing.h"
#include "render/printing.h"

namespace qd {
namespace {

constexpr int16_t kFrameNotOnFirstPage = 0x10;
constexpr int16_t kFrameOnlyOnFirstPage = 0x8;

// Sides of zero width arrive here as empty bars and are skipped. The mask removes the top byte, so
// 0x400000FF is filled as 0x0000FF.
void FillBar(HDC dc, const RECT& bar, uint32_t colour) {
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  FillSolidRect(dc, bar, static_cast<COLORREF>(colour & 0xFFFFFF));
}

}  // namespace

bool PrintedPageFrameShown(const SectionGeometry& g) {
  // A page number of 0 or less counts as the first page too.
  if (g.page_in_section <= 1) return (g.border_flags & kFrameNotOnFirstPage) == 0;
  return (g.border_flags & kFrameOnlyOnFirstPage) == 0;
}

void PaintPrintedPageFrame(HDC dc, const CEditorInstance* instance, const SectionGeometry& g) {
  if (!PrintedPageFrameShown(g)) return;
  RECT f{};
  int32_t w[4] = {};
  SectionGeometryToDevice(instance, g, dc, false, &f, w);
  if (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0) return;
  // Widths and colours run left, top, right, bottom. Each bar grows inwards from the frame's outer
  // edge and they overlap at the corners, where the later bar covers the earlier one.
  FillBar(dc, RECT{f.left, f.top, f.left + w[0], f.bottom}, g.border_colors[0]);
  FillBar(dc, RECT{f.left, f.top, f.right, f.top + w[1]}, g.border_colors[1]);
  FillBar(dc, RECT{f.right - w[2], f.top, f.right, f.bottom}, g.border_colors[2]);
  FillBar(dc, RECT{f.left, f.bottom - w[3], f.right, f.bottom}, g.border_colors[3]);
}

// A missing window, a negative top or an empty height prints nothing and counts as success.
ErrorCode PrintHeaderFooter(HWND /*window*/, HDC dc, CEditorInstance* instance, const SectionGeometry& g, HWND child,
                            int32_t top, int32_t bottom, const QDPAGERENDERREQUEST* request) {
  if (child == nullptr || top < 0 || bottom <= top) return kOk;
  // The numbers are written (and laid out) before the child is locked for drawing.
  PreparePageNumberFields(instance, child, g.page_number);
  const int saved = SaveDC(dc);
  POINT corner{g.text_left - g.page_left, top - g.page_top};
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // With the viewport origin at zero this yields a plain device distance, which is then added to
  // the origin that was in force.
  LPtoDP(dc, &corner, 1);
  SetViewportOrgEx(dc, origin.x + corner.x, origin.y + corner.y, nullptr);
  const RECT area{0, 0, g.text_right - g.text_left, bottom - top};
  const uint32_t requests = (request->flags & QDPAGE_COLOUR) != 0 ? uint32_t{kRequestPrintInColour} : 0u;
  const ErrorCode rc = DrawHeaderFooterToDc(child, dc, instance->zoom, area, requests);
  RestoreDC(dc, saved);
  // Reached whether or not the drawing succeeded, so every PreparePageNumberFields above is
  // matched.
  RestorePageNumberFields(instance, child);
  return rc;
}

void PaintHeaderFooterObjects(HWND /*window*/, HDC dc, CEditorInstance* instance, const SectionGeometry& g,
                              const RECT& band) {
  const struct {
    HWND child;
    int32_t top;
  } parts[] = {{g.header_window, g.header_top}, {g.footer_window, g.footer_top}};
  for (const auto& part : parts) {
    if (part.child == nullptr) continue;
    LockedInstance locked(part.child);
    if (!locked || locked->object_count == 0) continue;
    // The child places its objects from its own top-left corner; the band is moved the other
    // way (its x already starts at the text's left edge, where the child's does).
    RECT child_band = band;
    // scroll_y stands for the top of the page's text. With scroll_y 1440 and a header top of 720
    // the band moves down by 720, so -1440 to 14400 becomes -720 to 15120.
    OffsetRect(&child_band, 0, -(part.top - instance->scroll_y));
    const uint16_t zoom = locked->zoom;
    // The child is painted at the instance's zoom and gets its own back below; a return added in
    // between would leave it changed.
    locked->zoom = instance->zoom;
    PaintObjectsInZOrder(part.child, locked.get(), ObjectPage{dc, kDrawPrinter, nullptr, 0, 0, POINT{}}, child_band,
                         true);
    locked->zoom = zoom;
  }
}

}  // namespace qd
