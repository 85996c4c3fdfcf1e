// The zoom messages: reading the zoom, setting it, and fitting the page in page view.
#include <algorithm>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/window_dc.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "layout/zoom.h"
#include "qd34.h"

namespace qd {
namespace {

// Answers the zoom messages, with SetZoomMessage splitting lparam into two halves. A high word of
// 0 means that wparam is the percent; otherwise the high word is the fit mode, accepted in page
// view only. A low word of 1 asks for a redraw afterwards, so 0x00020001 fits the page width and
// then redraws.
LRESULT SetZoomMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  WindowDc dc(window);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 2, instance);
  const auto request = static_cast<uint32_t>(lparam);
  int result = 0;
  if (request < 0x10000) {
    // Limited before the cast: 0xFFFFFFFF would otherwise turn into a negative int, and SetZoom
    // would raise it to the minimum instead of cutting it to the maximum.
    result = SetZoom(window, dc.get(), static_cast<int>(std::min<WPARAM>(wparam, 0x7FFFFFFF)), instance);
  } else if ((instance->view_mode & kViewModeBits) == kViewModePage) {
    result = ZoomToFit(window, dc.get(), static_cast<int>(request >> 16), instance);
  } else {
    return 0;
  }
  if ((request & 0xFFFF) == 1) (void)RedrawControl(window, nullptr, instance);
  const auto error = static_cast<ErrorCode>((static_cast<uint32_t>(result) >> 16) & 0xFFFF);
  if (error != kOk) ReportError(window, error);
  return result & 0xFFFF;
}

}  // namespace

LRESULT HandleZoomMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_GETZOOMFACTOR:
    case QDM_GETZOOM:
      return instance->zoom;
    case QDM_SETZOOM:
      return SetZoomMessage(window, wparam, lparam, instance);
    default:
      return 0;
  }
}

}  // namespace qd
