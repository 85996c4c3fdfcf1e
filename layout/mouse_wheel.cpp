// The mouse wheel: scrolling by 10 twips per wheel unit, or zooming with Ctrl (see
// scrolling.h). Only a vertically scrolling control takes the wheel at all.
#include <cstdlib>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "layout/zoom.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviour2NoWheelZoom = 0x40000;
constexpr uint16_t kHostModeRelaysWheel = 1;
constexpr int32_t kSmallView = 2400;
constexpr int kZoomStepsFaster = 500;

bool OutsideWindow(HWND window, LPARAM lparam) {
  // The casts to SHORT keep the sign: on a monitor left of the primary one, x is negative, so
  // 0xFFF6 means -10 and not 65526.
  const POINT point{static_cast<SHORT>(lparam & 0xFFFF), static_cast<SHORT>((lparam >> 16) & 0xFFFF)};
  RECT rect{};
  GetWindowRect(window, &rect);
  return !PtInRect(&rect, point);
}

void WheelScroll(HWND window, CEditorInstance* instance, HDC dc, int keys, int delta) {
  const bool horizontal = (keys & MK_SHIFT) != 0;
  RECT client{};
  GetClientRect(window, &client);
  const int dpi = GetEffectiveDpi(dc, instance, horizontal ? LOGPIXELSX : LOGPIXELSY);
  const int32_t extent = PixelsToTwips(horizontal ? client.right : client.bottom, dpi, instance->zoom);
  // One notch of 120 scrolls 1200 twips. In a view under 2400 twips the size of the delta no
  // longer counts: 2000 twips scroll by 1000, so half the old view stays visible.
  const int32_t amount = extent < kSmallView ? extent / 2 : 10 * std::abs(delta);
  const int code = delta > 0 ? kScrollBackBy : kScrollForwardBy;
  if (horizontal) {
    (void)ScrollHorizontally(window, instance, dc, code, amount, nullptr, false, kNotifyAtOnce);
  } else {
    (void)ScrollVertically(window, instance, dc, code, amount, nullptr, false, kNotifyAtOnce);
  }
}

void WheelZoom(HWND window, CEditorInstance* instance, HDC dc, int delta) {
  if (instance->active_object_window != nullptr) return;
  // A notch of 120 changes the zoom by 10, or by 100 once the zoom has reached 500. The current
  // zoom decides, so one notch down from 500 gives 400 and the next gives 390.
  int step = delta / 12;
  if (instance->zoom >= kZoomStepsFaster) step *= 10;
  const int zoom = instance->zoom + step;
  // A step past either limit is dropped whole, not cut to the limit: from 5, a notch down would
  // give -5, so the zoom stays at 5.
  if (zoom > kMaximumZoom || zoom < 0) return;
  BroadcastToHeaderFooters(window, instance, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
  (void)SetZoom(window, dc, zoom, instance);
  (void)RedrawControl(window, nullptr, instance);
}

}  // namespace

LRESULT HandleMouseWheel(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  if ((instance->view_mode & kViewScrollsVertical) == 0) return DefWindowProcW(window, WM_MOUSEWHEEL, wparam, lparam);
  // The parent is asked only when the pointer lies outside this window. An answer of 1 means it
  // took the wheel; after any other answer the control scrolls or zooms itself.
  if (instance->host_mode == kHostModeRelaysWheel && OutsideWindow(window, lparam)) {
    if (SendMessageW(GetParent(window), QDM_HOSTMOUSEWHEEL, wparam, lparam) == 1) return 0;
  }
  const int keys = static_cast<int>(wparam & 0xFFFF);
  // The high word is signed: a turn towards the user arrives as a negative delta.
  const int delta = static_cast<SHORT>((wparam >> 16) & 0xFFFF);
  WindowDc dc(window);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 2, instance);
  // With the no-zoom bit set, Ctrl is ignored and the wheel scrolls, with Shift still choosing the
  // horizontal direction.
  if ((keys & MK_CONTROL) == 0 || (instance->behaviour_options2 & kBehaviour2NoWheelZoom) != 0) {
    WheelScroll(window, instance, dc.get(), keys, delta);
  } else {
    WheelZoom(window, instance, dc.get(), delta);
  }
  return 0;
}

}  // namespace qd
