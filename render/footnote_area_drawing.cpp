// The footnote area of a page on screen, printer and export targets.
#include "render/footnote_area_drawing.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "fields/footnote_area.h"
#include "fields/range_field_list.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/export_records.h"
#include "render/view_state_scope.h"

namespace qd {
namespace {

// Boundaries, desk and background belong to the page, not to the footnotes' text.
constexpr uint32_t kTextExportFlags = kExportOutlines | kExportStructure | 0x200;

// Where the texts of footnotes first..last begin in the text window (its document y) and
// how tall they are; false when there is nothing to draw.
struct TextSpan {
  HWND window;
  int32_t top;
  int32_t height;
};

bool SpanOf(CEditorInstance* instance, const SectionGeometry& g, TextSpan* span) {
  RangeFieldList* list = GetFootnoteList(instance);
  if (list == nullptr || list->text_window == nullptr || g.first_footnote == 0) return false;
  span->window = list->text_window;
  // What remains of the area once the fixed extra is taken off. At zero or less the top is not
  // looked up and nothing is drawn.
  span->height = g.text_bottom - g.text_bottom_less_footnotes - kFootnoteAreaExtra;
  return span->height > 0 && FootnoteTextsTop(list, g.first_footnote, &span->top);
}

// The texts into a DC whose logical (0, 0) is the area's text start, in twips at the zoom.
void DrawTexts(const TextSpan& span, HDC dc, uint16_t zoom, int32_t width, uint32_t requests) {
  LockedInstance locked(span.window);
  if (!locked) return;
  CEditorInstance* inner = locked.get();
  // Made before the first change below, so that the window gets its own view state back. It is
  // destroyed before the lock, while the instance is still held.
  const ViewStateScope scope(inner);
  inner->scroll_x = 0;
  // Scrolling to the first footnote's top brings it to y 0, and the band's height then ends the
  // drawing after this page's last footnote.
  inner->scroll_y = span.top;
  inner->zoom = zoom;
  inner->layout_request_bits |= requests;
  const RECT band{0, 0, width, span.height};
  (void)ReformatAndDisplay(span.window, dc, &band, inner, kReformatPrintBand);
}

}  // namespace

RECT FootnoteAreaOf(const SectionGeometry& g) {
  return RECT{g.text_left, g.text_bottom_less_footnotes, g.text_right, g.text_bottom};
}

void PaintFootnoteAreaOnScreen(CEditorInstance* instance, HDC dc, const SectionGeometry& g, const RECT& area_pixels,
                               const RECT& paint) {
  RECT meet{};
  if (g.first_footnote == 0 || !IntersectRect(&meet, &area_pixels, &paint)) return;
  const RECT area = FootnoteAreaOf(g);
  const RECT line = FootnoteSeparatorBox(area);
  const int32_t height = area.bottom - area.top;
  // Linear conversion from the area's twips to its pixels: with 1000 to 9000 twips on pixels 100
  // to 500, twip 3000 falls on 100 + 2000 * 400 / 8000 = 200.
  auto to_x = [&](int32_t twips) {
    return area_pixels.left + MulDiv(twips - area.left, area_pixels.right - area_pixels.left, area.right - area.left);
  };
  auto to_y = [&](int32_t twips) {
    // The height is raised to at least 1 because MulDiv returns -1 for a zero divisor.
    return area_pixels.top + MulDiv(twips - area.top, area_pixels.bottom - area_pixels.top, std::max(height, 1));
  };
  // At small zooms both edges can round to the same pixel; the separator is kept at least one
  // pixel tall.
  FillSolidRect(dc, RECT{to_x(line.left), to_y(line.top), to_x(line.right), std::max(to_y(line.bottom), to_y(line.top) + 1)},
                GetSysColor(COLOR_WINDOWTEXT));
  const RangeFieldList* list = GetFootnoteList(instance);
  // The page being edited shows its texts in the editing window laid over the area.
  if (list->edit_page != 0 && list->edit_page == g.page_number && list->edit_window != nullptr) return;
  TextSpan span{};
  if (!SpanOf(instance, g, &span)) return;
  const int saved = SaveDC(dc);
  // These are pixel values, and IntersectClipRect takes logical units, so the clip must be set
  // before the twips mapping. The viewport origin is in device units and can follow it.
  IntersectClipRect(dc, area_pixels.left, to_y(area.top + kFootnoteTextTop), area_pixels.right,
                    to_y(area.bottom - kFootnoteBottomGap));
  (void)SetTwipsMapping(dc, 0, instance->zoom, 2, instance);
  SetViewportOrgEx(dc, area_pixels.left, to_y(area.top + kFootnoteTextTop), nullptr);
  DrawTexts(span, dc, instance->zoom, area.right - area.left, kRequestScreenMarks | kRequestPrintInColour);
  RestoreDC(dc, saved);
}

void PaintFootnoteArea(HWND /*window*/, CEditorInstance* instance, HDC dc, const SectionGeometry& g,
                       const QDPAGERENDERREQUEST* request) {
  if (g.first_footnote == 0) return;
  RECT area = FootnoteAreaOf(g);
  // Moves the area from document twips to twips from the page's corner, as the printer DC expects.
  OffsetRect(&area, -g.page_left, -g.page_top);
  FillSolidRect(dc, FootnoteSeparatorBox(area), GetSysColor(COLOR_WINDOWTEXT));
  TextSpan span{};
  if (!SpanOf(instance, g, &span)) return;
  const int saved = SaveDC(dc);
  POINT corner{area.left, area.top + kFootnoteTextTop};
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  // The origin is zeroed so that LPtoDP yields the bare offset of the corner; otherwise the old
  // origin would be counted twice in the sum. With an origin of (50, 80) and an offset of (300,
  // 900) the texts start at (350, 980).
  SetViewportOrgEx(dc, 0, 0, nullptr);
  LPtoDP(dc, &corner, 1);
  SetViewportOrgEx(dc, origin.x + corner.x, origin.y + corner.y, nullptr);
  const uint32_t requests = (request->flags & QDPAGE_COLOUR) != 0 ? uint32_t{kRequestPrintInColour} : 0u;
  DrawTexts(span, dc, instance->zoom, area.right - area.left, requests);
  // Undoes the viewport origin and whatever the nested drawing changed in the DC's state.
  RestoreDC(dc, saved);
}

void PaintExportFootnoteArea(HDC context, OutputContext out, const OutputDevice& page_device,
                             CEditorInstance* instance, const SectionGeometry& g, ExportImageOptions* options,
                             uint32_t flags, uint32_t target) {
  if (g.first_footnote == 0) return;
  RECT area = FootnoteAreaOf(g);
  OffsetRect(&area, -g.page_left, -g.page_top);
  // The separator is placed with the page's own device; the shifted copy made below is for the
  // texts only.
  Draw_FillRect(out, &page_device, GetSysColor(COLOR_WINDOWTEXT), FootnoteSeparatorBox(area), target);
  TextSpan span{};
  if (!SpanOf(instance, g, &span)) return;
  LockedInstance locked(span.window);
  if (!locked) return;
  CEditorInstance* inner = locked.get();
  const ViewStateScope scope(inner);
  // A copy, since the caller's device must keep the page's origin. Shifting it puts the texts' (0,
  // 0) at the area's text start.
  OutputDevice device = page_device;
  device.layout_origin_x -= area.left;
  device.layout_origin_y -= area.top + kFootnoteTextTop;
  inner->scroll_x = 0;
  inner->scroll_y = span.top;
  // Points at a local, so the window must not keep it after the return; the view state scope
  // covers the output device too.
  inner->output_device = &device;
  const RECT band{0, 0, area.right - area.left, span.height};
  // The mask drops the page-level flags: 0x407 becomes 0x400, leaving only the structure flag. The
  // record holds pointers to locals and is valid for this call only.
  PageExportRecord record{&band, 0, 0, 0, 0, options, flags & kTextExportFlags};
  (void)ReformatAndDisplay(span.window, context, &record, inner,
                           target == kDrawSvg ? kReformatPageSvg : kReformatPageMetafile);
}

}  // namespace qd
