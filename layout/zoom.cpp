// Setting the zoom and fitting the page into the view (see zoom.h).
#include "layout/zoom.h"

#include <algorithm>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "format/section_geometry.h"
#include "layout/caret_notifications.h"
#include "layout/document_extent.h"
#include "layout/layout_requests.h"
#include "layout/pages.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "layout/view_mode.h"
#include "objects/object_window_view.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "fields/field_services.h"
#include "fields/form_field_popup.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_windows.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Changes the zoom percent and brings everything that depends on it back into step: object
// windows, headers and footers, the snap step, the DC mapping, the document extent, the caret and
// the child windows. SetZoom does this work and is the only function here that stores the zoom.
// ZoomToFit merely computes a percent from the page geometry and the client area, hands it to
// SetZoom, and then scrolls to the page or text edge, so the scroll runs under the new zoom.
constexpr uint32_t kStyleSetWindowPosDirectly = 0x80000;
constexpr uint32_t kStyleHoldingSize = 0x4000000;
constexpr uint32_t kBehaviourRightToLeft = 0x100000;
constexpr int32_t kFitMargin = 283;

// The zoom is a parameter because SetZoom needs the width at the old percent as well as at the new
// one.
int32_t ClientWidthTwips(HWND window, HDC dc, const CEditorInstance* instance, int zoom) {
  RECT client{};
  GetClientRect(window, &client);
  return PixelsToTwips(client.right - client.left, GetEffectiveDpi(dc, instance, LOGPIXELSX), zoom);
}

// The window modes keep their twips: the window itself grows or shrinks with the zoom.
void ResizeWithZoom(HWND window, CEditorInstance* instance, int old_zoom, int zoom) {
  RECT client{};
  GetClientRect(window, &client);
  RECT outer{};
  GetWindowRect(window, &outer);
  // The frame margins, the border and a vertical bar stay as they are.
  const int32_t frame_w = (outer.right - outer.left) - (client.right - client.left);
  const int32_t frame_h = (outer.bottom - outer.top) - (client.bottom - client.top);
  RECT scaled = client;
  // The size grows from the current client area by new over old zoom, while the position is taken
  // from window_rect as a zoom 100 value. Going from 100 to 150, a client 600 pixels wide becomes
  // 900, and a frame of 20 is added unscaled, giving 920. If either scaling fails, the window
  // stays as it is.
  if (!ScaleRectByRatio(&scaled, zoom, old_zoom)) return;
  RECT origin = instance->window_rect;
  if (!ScaleRectByRatio(&origin, zoom, 100)) return;
  const RECT target{origin.left, origin.top, origin.left + scaled.right - scaled.left + frame_w,
                    origin.top + scaled.bottom - scaled.top + frame_h};
  // The earlier state of the bit is kept and put back afterwards, so a caller that had already set
  // it still finds it set.
  const uint32_t held = instance->style_options & kStyleHoldingSize;
  instance->style_options |= kStyleHoldingSize;
  if ((instance->style_options & kStyleSetWindowPosDirectly) != 0) {
    SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SendMessageW(window, QDM_SETWINDOWRECT, 1, reinterpret_cast<LPARAM>(&target));
  }
  instance->style_options = (instance->style_options & ~kStyleHoldingSize) | held;
}

void PlaceCaretAgain(HWND window, HDC dc, CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const int32_t metrics[2] = {instance->caret_top_offset, instance->caret_height};
  UpdateCaretAfterLayout(window, dc, kReformatPaint, instance, POINT{caret.x, caret.y}, metrics);
}

// Document twips become client pixels by taking off the scroll position first and scaling second.
// At 96 dpi and zoom 200, a caret 1440 twips right of the scroll position lies at pixel 192. A
// caret without a block counts as not visible, which lets FitGeometry use the block unchecked.
bool CaretInClient(HWND window, HDC dc, const CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const int zoom = instance->zoom;
  const POINT point{TwipsToPixels(caret.x - instance->scroll_x, GetEffectiveDpi(dc, instance, LOGPIXELSX), zoom),
                    TwipsToPixels(caret.y - instance->scroll_y, GetEffectiveDpi(dc, instance, LOGPIXELSY), zoom)};
  RECT client{};
  GetClientRect(window, &client);
  return caret.block != nullptr && PtInRect(&client, point);
}

[[nodiscard]] ErrorCode FitGeometry(HWND window, HDC dc, const CEditorInstance* instance, SectionGeometry* geometry) {
  constexpr uint32_t kParts = kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine;
  if (CaretInClient(window, dc, instance)) {
    const CaretPosition caret = instance->caret;
    CTextBlock* block = caret.block;
    int32_t line = caret.line;
    // Lines count from 1. A number outside the block cannot be used to fetch a line, so the
    // caret's character offset locates the section instead.
    if (line < 1 || line > block->line_count) {
      return GetSectionGeometry(instance, block, caret.offset, 0, kParts, std::max(line, 1), 0, geometry);
    }
    // The page is measured at its first line: a section that begins further down the page
    // (its margins may differ) does not decide the fit.
    SeekFirstLineOfPage(&block, &line);
    return GetSectionGeometry(instance, block, block->Line(static_cast<uint32_t>(line)).first_char, 0, kParts, line,
                              0, geometry);
  }
  // With the caret out of view, the page near the top of the view decides the fit.
  return QuerySectionGeometryAtY(instance, instance->scroll_y + kPageGap, geometry);
}

// The percent at which an extent fills the client area, rounded down so that the result does not
// overrun it. A client of 12000 twips, passed as 1200000, and an extent of 15000 give 80. An empty
// or negative extent gives the maximum instead of a division by zero.
int32_t Fit(int64_t client_times_100, int64_t extent) {
  if (extent <= 0) return kMaximumZoom;
  return static_cast<int32_t>(std::min<int64_t>(client_times_100 / extent, kMaximumZoom));
}

}  // namespace

int SetZoom(HWND window, HDC dc, int zoom, CEditorInstance* instance) {
  zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
  if (IsWindowMode(instance)) zoom = std::min(zoom, kZoomLimitOfWindowModes);
  // A stored zoom of 0 counts as 100, which also keeps it out of the divisor in ResizeWithZoom.
  const int old_zoom = instance->zoom != 0 ? instance->zoom : 100;
  if (zoom == old_zoom) return 0;
  // Must be measured before the window can be resized below; the right-to-left correction needs
  // the old width.
  const int32_t old_client = ClientWidthTwips(window, dc, instance, old_zoom);
  ZoomObjectWindows(window, instance, dc, zoom);
  BroadcastToHeaderFooters(window, instance, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
  instance->zoom = static_cast<uint16_t>(zoom);
  instance->scroll_snap_step =
      static_cast<int16_t>(ComputeScrollSnapStep(GetEffectiveDpi(dc, instance, LOGPIXELSX), zoom));
  if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, zoom, 2, instance);
  if (IsWindowMode(instance)) ResizeWithZoom(window, instance, old_zoom, zoom);
  if ((instance->view_mode & (kViewScrollsHorizontal | kViewScrollsVertical)) != 0) {
    if ((instance->view_mode & kViewScrollsVertical) != 0) UpdateDocumentHeight(window, instance, dc);
    if ((instance->behaviour_options & kBehaviourRightToLeft) != 0 &&
        (instance->view_mode & kViewScrollsHorizontal) != 0) {
      // Keeps the right edge of the view in place. If the client shows 12000 twips before and 6000
      // after, scroll_x grows by 6000, so scroll_x plus the width is the same as before.
      instance->scroll_x =
          SaturateToInt32(int64_t{instance->scroll_x} + old_client - ClientWidthTwips(window, dc, instance, zoom));
    }
    UpdateDocumentExtentFromClient(window, dc, instance, true);
    // The mapping set above used the earlier scroll_x, which may have changed since.
    if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, zoom, 2, instance);
  }
  PlaceCaretAgain(window, dc, instance);
  PlaceViewChildWindows(window, instance, dc);
  PlaceActiveHeaderFooter(window, instance, dc);
  PlaceNestedEditors(window, instance, dc);
  ReopenFieldPopup(window, instance, dc);
  if ((instance->behaviour_options & kBehaviourHostedDisplay) != 0 && !IsWindowVisible(window)) {
    (void)AccumulateDirtyRect(window, instance, nullptr, nullptr, false, 0, 0);
  }
  QueueNotification(instance, QDN_ZOOMCHANGED, 0, 0);
  return 1;
}

int ZoomToFit(HWND window, HDC dc, int mode, CEditorInstance* instance) {
  if ((instance->view_mode & kViewModeBits) != kViewModePage) return 0;
  if (mode != kFitWholePage && mode != kFitPageWidth && mode != kFitTextWidth) return 0;
  SectionGeometry g{};
  if (FitGeometry(window, dc, instance, &g) != kOk) return 0;
  RECT client{};
  GetClientRect(window, &client);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  // Measured as if the zoom were 100, so the current zoom does not influence the result. The
  // factor 100 is applied in 64 bits, ahead of the division in Fit.
  const int64_t width = int64_t{PixelsToTwips(client.right, dpi_x, 100)} * 100;
  const int64_t height = int64_t{PixelsToTwips(client.bottom, dpi_y, 100)} * 100;
  const int64_t page_width = int64_t{g.page_right} - g.page_left;
  const int64_t page_height = int64_t{g.page_bottom} - g.page_top;
  int result = 0;
  if (mode == kFitWholePage) {
    const int32_t by_width = Fit(width, page_width + 2 * kPageGap);
    const int32_t by_height = Fit(height, page_height + kPageGap);
    result = SetZoom(window, dc, std::min(by_width, by_height), instance);
    RECT after{};
    GetClientRect(window, &after);
    // The first zoom can make the client area taller, for instance when a horizontal bar goes
    // away. That matters only if the height was the limit: with 15000 twips to fit, growth from
    // 9000 to 9300 raises the fit from 60 to 62. Joining the results keeps the 1 of the first call
    // when the second changes nothing.
    if (by_height < by_width && after.bottom > client.bottom) {
      const int64_t grown = int64_t{PixelsToTwips(after.bottom, dpi_y, 100)} * 100;
      result = SetZoom(window, dc, std::min(by_width, Fit(grown, page_height + kPageGap)), instance) | result;
    }
  } else {
    const int64_t extent = mode == kFitPageWidth ? page_width : int64_t{g.text_right} - g.text_left;
    result = SetZoom(window, dc, Fit(width, extent + kPageGap), instance);
  }
  if (mode == kFitWholePage) {
    (void)ScrollVertically(window, instance, dc, kScrollToPosition, g.page_top - kFitMargin, nullptr, false,
                           kNotifyQueued);
  } else {
    const int32_t left = mode == kFitPageWidth ? g.page_left : g.text_left;
    (void)ScrollHorizontally(window, instance, dc, kScrollToPosition, left - kFitMargin, nullptr, false, kNotifyQueued);
  }
  return result;
}

}  // namespace qd
