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
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

// The host shows the window's object windows where they stand: they follow its page numbers.
void PlaceHeaderFooterObjectWindows(HWND child) {
  LockedInstance nested(child);
  if (nested && nested->object_count != 0) PlaceViewChildWindows(child, nested.get(), nullptr);
}

// The area's height: the measured one while it holds, else read from the window's layout.
int32_t AreaHeight(CEditorInstance* instance, HWND child, const SectionGeometry& g) {
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  HeaderFooterWindowRecord record{};
  if (registry == nullptr || registry->Find(registry->FindWindow(child), &record) == 0) return -1;
  int32_t height = record.measured_height;
  const int32_t left = g.text_left - g.page_left;
  const int32_t right = g.text_right - g.page_left;
  if (record.measured_width != right - left || record.height_cleared) {
    (void)HeaderFooterHeightFromLayout(instance, child, left, right, &height);
  }
  return height;
}

bool Framed(HWND child) {
  LockedInstance locked(child);
  return locked && (locked->style_options & kStyleHeaderFooterFrame) != 0;
}

// The window's size over its area, as measuring gives it (the text width, its document
// height) or, for the window being edited on its own page, as activation placed it there by
// the area's corners, so that a window at its place keeps its size to the pixel.
SIZE SizeOverArea(HDC dc, const CEditorInstance* instance, HWND child, const SectionGeometry& g, int32_t top,
                  int32_t height, bool placed) {
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int zoom = instance->zoom;
  const bool frame = Framed(child);
  const int border_x = frame ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
  const int border_y = frame ? 2 * GetSystemMetrics(SM_CYBORDER) : 0;
  const int32_t document = height - kHeaderFooterSpacing;
  if (placed) {
    const int left = TwipsToPixels(g.text_left - instance->scroll_x, dpi_x, zoom);
    const int right = TwipsToPixels(g.text_right - instance->scroll_x, dpi_x, zoom);
    const int upper = TwipsToPixels(top - instance->scroll_y, dpi_y, zoom);
    const int lower = TwipsToPixels(top + document - instance->scroll_y, dpi_y, zoom);
    return SIZE{right - left + border_x, lower - upper + 1 + border_y};
  }
  const int width = TwipsToPixels(g.text_right - g.page_left, dpi_x, zoom) -
                    TwipsToPixels(g.text_left - g.page_left, dpi_x, zoom) + border_x;
  return SIZE{width, TwipsToPixels(document, dpi_y, zoom) + 1 + border_y};
}

// Sizes the window to the area it was painted in, only when its size differs. The window
// being edited is sized only to its own page's area: another page's would change it under
// the user. Its place, z-order and activation stay; a change of height alone keeps its layout
// (lines depend on the width only), so caret, selection and scroll position stay as they are.
void SizeToArea(HDC dc, CEditorInstance* instance, HWND child, const SectionGeometry& g, int32_t top, bool active,
                bool own_page) {
  if (active && !own_page) return;
  const int32_t height = AreaHeight(instance, child, g);
  if (height <= kHeaderFooterSpacing) return;
  const SIZE size = SizeOverArea(dc, instance, child, g, top, height, active);
  RECT now{};
  GetWindowRect(child, &now);
  if (size.cx <= 0 || size.cy <= 0 || (now.right - now.left == size.cx && now.bottom - now.top == size.cy)) return;
  if (now.right - now.left == size.cx) {
    ResizeHeaderFooterKeepingLayout(child, size.cx, size.cy);
    if (IsWindowVisible(child)) InvalidateRect(child, nullptr, FALSE);
    return;
  }
  const UINT redraw = IsWindowVisible(child) ? 0 : SWP_NOREDRAW;
  SetWindowPos(child, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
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
  const bool own_page = active && static_cast<uint32_t>(g.page_number) == instance->active_header_footer_page;
  if (own_page && !hosted) {
    // It shows itself there; it still covers its area when its text grew or shrank.
    SizeToArea(dc, instance, child, g, top, true, true);
    return kOk;
  }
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
  if (rc == kOk) SizeToArea(dc, instance, child, g, top, active, own_page);
  // Painted with this page's numbers: its height is read again when it is next asked for.
  ClearHeaderFooterHeight(child);
  // The window being edited goes back to the numbers of the page it is edited on.
  if (active) {
    const ErrorCode back =
        PrepareHeaderFooterForPage(instance, child, static_cast<int32_t>(instance->active_header_footer_page));
    if (rc == kOk) rc = back;
  }
  return rc == kOk ? kOk : kErrorHeaderFooterPaint;
}

}  // namespace qd
