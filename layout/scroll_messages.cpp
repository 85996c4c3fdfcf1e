// The scrolling messages: scroll codes from the bars and the host, the wheel, the scroll
// position and extent, and the view mode.
#include <algorithm>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/window_dc.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "layout/view_mode.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr UINT kRefused1172 = 1172;
constexpr UINT kRefused1183 = 1183;

// The mapping uses the current horizontal scroll position and zoom, so it is set anew for each
// message. A null context is passed on as null, unmapped.
HDC MapTwips(const WindowDc& dc, const CEditorInstance* instance) {
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 2, instance);
  return dc.get();
}

// Vertically the codes 2 to 5 count, page steps and both thumb codes; horizontally only the thumb
// codes 4 and 5. A page step (2) therefore forces an update on the vertical bar but not on the
// horizontal one. The second range holds the control's own codes and applies to both bars.
bool UpdatesAtOnce(int code, bool vertical) {
  const int first = vertical ? SB_PAGEUP : SB_THUMBPOSITION;
  return (code >= first && code <= SB_THUMBTRACK) || (code >= kScrollCaretFromBelow && code <= kScrollBackBy);
}

// The window, or a transparent control's parent, shows the new contents now.
void UpdateNow(HWND window, const CEditorInstance* instance) {
  // As RedrawControl decides: only an opaque control that does not redraw through its
  // parent paints on itself.
  const bool transparent = (instance->style_options & kStylePaintsOwnBackground) == 0 ||
                           (instance->behaviour_options & kBehaviourRedrawThroughParent) != 0;
  // A transparent control without a parent falls back to its own window.
  HWND target = transparent && GetParent(window) != nullptr ? GetParent(window) : window;
  UpdateWindow(target);
}

// The low word is the scroll code and the high word its value: 0x00C80004 is SB_THUMBPOSITION with
// 200. The value is taken as unsigned, 0 to 65535. The answer is 0 whether or not anything
// scrolled.
LRESULT ScrollMessage(HWND window, WPARAM wparam, CEditorInstance* instance, bool vertical) {
  const int code = static_cast<int>(wparam & 0xFFFF);
  // With tracking off, the view stays put during the drag and moves only when SB_THUMBPOSITION
  // arrives.
  if (code == SB_THUMBTRACK && (instance->view_mode & kViewThumbTracking) == 0) return 0;
  const int32_t value = static_cast<int32_t>((wparam >> 16) & 0xFFFF);
  WindowDc dc(window);
  const int scrolled = vertical ? ScrollVertically(window, instance, MapTwips(dc, instance), code, value, nullptr,
                                                   false, kNotifyAtOnce)
                                : ScrollHorizontally(window, instance, MapTwips(dc, instance), code, value, nullptr,
                                                     false, kNotifyAtOnce);
  if (scrolled != 0 && UpdatesAtOnce(code, vertical)) UpdateNow(window, instance);
  return 0;
}

// Unlike the bar messages, this takes the position from the whole of lparam as a signed 32-bit
// value, so it is not limited to 65535. The vertical scrolling flag is required for both axes. The
// answer 1 means the request was accepted, not that the view moved.
LRESULT SetScrollPosition(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if ((instance->view_mode & kViewScrollsVertical) == 0) return 0;
  WindowDc dc(window);
  const auto position = static_cast<int32_t>(lparam);
  if ((wparam & 1) != 0) {
    (void)ScrollHorizontally(window, instance, MapTwips(dc, instance), kScrollToPosition, position, nullptr, false,
                             kNotifyQueued);
  } else {
    (void)ScrollVertically(window, instance, MapTwips(dc, instance), kScrollToPosition, position, nullptr, false,
                           kNotifyQueued);
  }
  return 1;
}

// Rounds down to a multiple of the step, also below zero. Integer division rounds towards zero, so
// -100 with step 15 first gives -90 and needs one more step to reach -105; 100 gives 90 directly.
// The early return also keeps a zero step out of the division.
int32_t SnapDown(int32_t value, int32_t step) {
  if (step <= 1) return value;
  int32_t snapped = value / step * step;
  if (snapped > value) snapped -= step;
  return snapped;
}

LRESULT GetScrollPosition(HWND window, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  // The extent is optional: with a null lparam only the position is answered, and that is not
  // snapped.
  if (auto* extent = reinterpret_cast<RECT*>(lparam)) {
    const bool page = (instance->view_mode & kViewModeBits) == kViewModePage;
    RECT r{0, 0, instance->document_width, instance->document_height};
    if (page) {
      r.left = -kPageViewMargin;
      r.right = instance->document_width + kPageViewMargin;
    }
    WindowDc dc(window);
    const int32_t step = SnapStepTwips(dc.get(), instance);
    *extent = RECT{SnapDown(r.left, step), SnapDown(r.top, step), SnapDown(r.right, step), SnapDown(r.bottom, step)};
  }
  return wparam == 1 ? instance->scroll_x : instance->scroll_y;
}

LRESULT SetViewModeMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  WindowDc dc(window);
  // The flags of both parameters are combined, so a caller may pass the mode in either one.
  const ErrorCode rc = SetViewMode(window, instance, MapTwips(dc, instance), static_cast<uint32_t>(wparam | lparam));
  if (rc != kOk) {
    ReportError(window, rc);
    return 0;
  }
  return 1;
}

}  // namespace

// An unknown message also gets 0, which cannot be told from a real answer of 0, so the caller has
// to pass on only messages of this family.
LRESULT HandleScrollMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_HSCROLL:
    case QDM_HSCROLL:
      return ScrollMessage(window, wparam, instance, false);
    case WM_VSCROLL:
    case QDM_VSCROLL:
      return ScrollMessage(window, wparam, instance, true);
    case WM_MOUSEWHEEL:
      return HandleMouseWheel(window, instance, wparam, lparam);
    case kRefused1172:
      ReportError(window, QDERR_REFUSED_1172);
      return 0;
    case kRefused1183:
      ReportError(window, QDERR_REFUSED_1183);
      return 0;
    case QDM_SETSCROLLPOS:
      return SetScrollPosition(window, wparam, lparam, instance);
    case QDM_GETSCROLLPOS:
      return GetScrollPosition(window, wparam, lparam, instance);
    case QDM_GETVIEWMODE:
      return static_cast<LRESULT>(GetViewModeAnswer(instance));
    case QDM_SETVIEWMODE:
      return SetViewModeMessage(window, wparam, lparam, instance);
    default:
      return 0;
  }
}

}  // namespace qd
