#include "render/header_footer_page_view.h"

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "format/section_geometry.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_window_view.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/header_footer_drawing.h"
#include "render/header_footer_page_numbers.h"

namespace qd {
namespace {

// The host shows the window's object windows where they stand: they follow its page numbers.
void PlaceHeaderFooterObjectWindows(HWND child) {
  LockedInstance nested(child);
  if (nested && nested->object_count != 0) PlaceViewChildWindows(child, nested.get(), nullptr);
}

}  // namespace

ErrorCode PaintHeaderFooterInPageView(HDC dc, CEditorInstance* instance, const SectionGeometry& g,
                                      bool footer, const RECT& area) {
  if ((g.filled & kGeometryVertical) == 0) return kErrorHeaderFooterNoSection;
  HWND child = footer ? g.footer_window : g.header_window;
  const int32_t top = footer ? g.footer_top : g.header_top;
  if (child == nullptr || top < 0 || IsRectEmpty(&area)) return kOk;
  const bool active = child == instance->active_header_footer;
  const bool hosted = (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
  if (active && static_cast<uint32_t>(g.page_number) == instance->active_header_footer_page && !hosted) return kOk;
  ErrorCode rc = PrepareHeaderFooterForPage(instance, child, g.page_number);
  if (rc == kOk && hosted) PlaceHeaderFooterObjectWindows(child);
  if (rc == kOk) {
    const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
    const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    (void)SetTwipsMapping(dc, 0, instance->zoom, 2, instance);
    const int x = MulDiv(g.text_left - instance->scroll_x, dpi_x * instance->zoom, kTwipsPerInchAtZoom);
    const int64_t y = static_cast<int64_t>(top - instance->scroll_y) * dpi_y * instance->zoom / kTwipsPerInchAtZoom;
    SetViewportOrgEx(dc, x, static_cast<int>(y), nullptr);
    rc = DrawHeaderFooterOnScreen(child, dc, instance->zoom, g.text_right - g.text_left);
    RestoreDC(dc, saved);
  }
  // The window being edited goes back to the numbers of the page it is edited on.
  if (active) {
    const ErrorCode back =
        PrepareHeaderFooterForPage(instance, child, static_cast<int32_t>(instance->active_header_footer_page));
    if (rc == kOk) rc = back;
  }
  return rc == kOk ? kOk : kErrorHeaderFooterPaint;
}

}  // namespace qd
