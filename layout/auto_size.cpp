// Growing and shrinking auto-sizing windows to the laid-out text.
#include "layout/auto_size.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "layout/document_extent.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

using namespace layout_bits;

// The product is taken in 64 bits and capped: 600 at zoom 150 gives 900, 30000 at zoom 200 gives
// 32767 instead of 60000.
int32_t ScaledLimit(int32_t limit, int zoom) {
  const int64_t value = static_cast<int64_t>(limit) * zoom / 100;
  return static_cast<int32_t>(std::min<int64_t>(value, 0x7FFF));
}

// A stored zoom of 0 means 100 percent.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

int32_t NoticeValue(int32_t pixels) { return pixels >= 0xFFFF ? -1 : pixels; }

void SendSizeToHost(HWND window, int32_t width, int32_t height) {
  (void)SendNotification(window, QDN_AUTOSIZEWIDTH, 0, NoticeValue(width));
  (void)SendNotification(window, QDN_AUTOSIZEHEIGHT, 0, NoticeValue(height));
}

// Shrinking queues the two sizes, while growing sends them at once through SendSizeToHost.
void QueueSizeToHost(CEditorInstance* instance, int32_t width, int32_t height) {
  QueueNotificationEx(instance, QDN_AUTOSIZEWIDTH, 0, NoticeValue(width), 0);
  QueueNotificationEx(instance, QDN_AUTOSIZEHEIGHT, 0, NoticeValue(height), 0);
}

void SizeWithoutRedraw(HWND window, int32_t width, int32_t height) {
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// Both horizontal borders and one spare pixel are added: 1440 twips at 96 dpi and zoom 100 are 96
// pixels, so with 1-pixel borders the result is 99.
int32_t ContentHeightPixels(HDC dc, const CEditorInstance* instance) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  return TwipsToPixels(GetDocumentExtent(instance, '&'), dpi, Zoom(instance)) + 2 * GetSystemMetrics(SM_CYBORDER) + 1;
}

}  // namespace

// Only grows the window. It tries the new width at an open height, lets the layout report lines
// that are still too wide, widens once more if needed, and then takes the height from the laid-out
// text.
void AutoSizeToContent(HWND window, HDC dc, CEditorInstance* instance, const LayoutPass& pass) {
  RECT rect{};
  GetWindowRect(window, &rect);
  RECT client{};
  GetClientRect(window, &client);
  const int32_t w = rect.right - rect.left;
  const int32_t h = rect.bottom - rect.top;
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int32_t added = (pass.grow_request & kGrowWidth) != 0 ? TwipsToPixels(pass.overflow_width, dpi_x, Zoom(instance)) : 0;
  // A limit below the present size counts as the present size, so a small or zero limit stops
  // growth but does not shrink the window.
  const int32_t max_width = std::max(ScaledLimit(instance->auto_size_limits[0], Zoom(instance)), w);
  const int32_t max_height = std::max(ScaledLimit(instance->auto_size_limits[1], Zoom(instance)), h);
  // A width of 200 with 30 pixels of overflow becomes 231; the extra pixel is added only when
  // there is overflow.
  const int32_t new_width = std::min(w + added + (added != 0 ? 1 : 0), max_width);
  // 2.
  if (added == 0 && h >= max_height) return;
  // 3. Lay the window out again at the new width and an open height.
  const uint16_t fit_bits = instance->state_bits & (kAutoFitWidth | kAutoFitHeight);
  // ShrinkToContent acts on these bits, so they are off while the trial sizes stand. Step 7 puts
  // back just those that were set; a return added in between would lose them.
  instance->state_bits &= static_cast<uint16_t>(~fit_bits);
  if ((pass.grow_request & kGrowWidth) != 0) instance->layout_request_bits |= kRequestRecordLineExcess;
  // The resizing bit stays clear here: the WM_SIZE of the next call must lay the text out.
  instance->widest_line_excess = 0;
  const bool visible = IsWindowVisible(window) != 0;
  // Hidden so that the trial height of 0x7FFF is not seen on the screen.
  if (visible) ShowWindow(window, SW_HIDE);
  SizeWithoutRedraw(window, new_width, 0x7FFF);
  int32_t width = new_width;
  if (instance->widest_line_excess != 0) {
    // The excess was recorded by the layout at new_width: 231 plus 150 twips at 96 dpi and zoom
    // 100 gives 231 + 10 + 1 = 242, again held to max_width.
    width = std::min(new_width + TwipsToPixels(instance->widest_line_excess, dpi_x, Zoom(instance)) + 1, max_width);
    SizeWithoutRedraw(window, width, 0x7FFF);
  }
  if (visible) ShowWindow(window, SW_SHOWNA);
  // 4.
  const int32_t height = std::clamp(ContentHeightPixels(dc, instance), h, std::max(max_height, h));
  // 5.
  if ((instance->state_bits & kAutoHostSizes) != 0) {
    // The host does the sizing, so the window gets its old size back before the host hears of the
    // wanted one.
    SizeWithoutRedraw(window, w, h);
    SendSizeToHost(window, width, height);
  } else {
    SizeWithoutRedraw(window, width, height);
  }
  // 6.
  if ((instance->state_bits & kAutoResizeRedraw) != 0 && visible) {
    (void)RedrawControl(window, nullptr, instance);
    UpdateWindow(window);
    // The strip starts at the old client edge, on the right if the width overflowed and otherwise
    // at the bottom.
    const RECT strip = added != 0 ? RECT{client.right, 0, width, height} : RECT{0, client.bottom, width, height};
    (void)RedrawBorderInParent(window, strip);
  }
  // 7.
  instance->style_options &= ~kStyleResizing;
  instance->state_bits |= fit_bits;
  if ((instance->state_bits & kAutoNoNotices) == 0) {
    // Compared with the size on entry, so these notices also go out when the host does the sizing.
    if (width > w) QueueNotification(instance, QDN_WIDTHINCREASED, 0, 0);
    if (height > h) QueueNotification(instance, QDN_HEIGHTINCREASED, 0, 0);
  }
}

// Only makes the window smaller, and only along an axis whose fit bit is set; the other axis keeps
// its size.
void ShrinkToContent(HWND window, HDC dc, CEditorInstance* instance) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int32_t w = rect.right - rect.left;
  const int32_t h = rect.bottom - rect.top;
  int32_t width = w;
  int32_t height = h;
  if ((instance->state_bits & kAutoFitWidth) != 0) {
    const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
    width = TwipsToPixels(GetDocumentExtent(instance, '+'), dpi, Zoom(instance)) + 2 * GetSystemMetrics(SM_CXBORDER) + 1;
    // Entries 2 and 3 of the limits are the least width and height; zero or less sets no minimum.
    if (instance->auto_size_limits[2] > 0) width = std::max(width, instance->auto_size_limits[2]);
  }
  if ((instance->state_bits & kAutoFitHeight) != 0) {
    height = ContentHeightPixels(dc, instance);
    if (instance->auto_size_limits[3] > 0) height = std::max(height, instance->auto_size_limits[3]);
  }
  if (width >= w && height >= h) return;
  // One axis may want to grow while the other shrinks: a 300 by 200 window with content of 250 by
  // 220 becomes 250 by 200.
  width = std::min(width, w);
  height = std::min(height, h);
  // Growing leaves this bit clear so that WM_SIZE lays the text out. Here the extents have already
  // been measured, and the bit is set just for the resize.
  instance->style_options |= kStyleResizing;
  if ((instance->state_bits & kAutoResizeRedraw) != 0) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if ((instance->state_bits & kAutoHostSizes) != 0) {
    QueueSizeToHost(instance, width, height);
  } else {
    SizeWithoutRedraw(window, width, height);
  }
  instance->style_options &= ~kStyleResizing;
  if ((instance->state_bits & kAutoNoNotices) == 0) {
    if (width < w) QueueNotification(instance, QDN_WIDTHDECREASED, 0, 0);
    if (height < h) QueueNotification(instance, QDN_HEIGHTDECREASED, 0, 0);
  }
}

}  // namespace qd
