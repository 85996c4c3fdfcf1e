// Keeping the caret in view. A scrolling control posts the scroll requests to itself, so
// they run after the current message; a control that cannot scroll only tells its host
// where the caret went (QDN_CARET...OFVIEW, QDN_VIEWNOTVISIBLE, posted with delivery 2).
#include <algorithm>

#include "core/active_edit_window.h"
#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "layout/document_extent.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/visible_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Decides whether the caret, or the caret rectangle of a child window, lies outside the visible
// area, and starts the scroll that brings it back. ScrollCaretIntoView first asks MayFollowCaret,
// then compares caret and view in document twips, one axis at a time; ReportOnly takes over when
// neither axis scrolls. ScrollChildRectIntoView moves the child's rectangle into the parent's
// coordinates and calls the scroll functions directly instead of posting requests. No state is
// kept here between calls: scroll position, zoom and view mode are read from the instance.
constexpr int kChildOutsidePageView = 768;
// Twips left between the caret and the edge of the view when scrolling to an absolute position.
constexpr int32_t kCaretClearance = 300;
// Flags of ScrollCaretIntoView: scroll to an absolute position instead of by code.
constexpr uint32_t kToPositionFromRight = 0x1;
constexpr uint32_t kToPositionFromLeft = 0x2;
constexpr uint32_t kToPositionFromBelow = 0x4;
constexpr uint32_t kToPositionFromAbove = 0x8;

bool SelectionEmpty(const CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  return caret.block == anchor.block && caret.offset == anchor.offset;
}

// A nonzero force replaces the focus test alone: notifications switched off, or an invisible
// window without hosted display, still end the call.
bool MayFollowCaret(HWND window, const CEditorInstance* instance, int force) {
  if ((instance->style_options & kStyleNotificationsOff) != 0) return false;
  const bool hosted = (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
  if (!hosted && !IsWindowVisible(window)) return false;
  return force != 0 || IsFocusedWindow(window, instance) ||
         (!SelectionEmpty(instance) && IsActiveEditWindow(window, instance) != 0);
}

void ReportOnly(CEditorInstance* instance, const RECT& view, const RECT& caret) {
  // A view without area has no sides to compare with, so this one notice replaces the directional
  // ones.
  if (view.right <= view.left || view.bottom <= view.top) {
    QueueNotification(instance, QDN_VIEWNOTVISIBLE, 0, kDeliveryPost);
    return;
  }
  if (caret.left < view.left) QueueNotification(instance, QDN_CARETLEFTOFVIEW, 0, kDeliveryPost);
  if (caret.left >= view.right) QueueNotification(instance, QDN_CARETRIGHTOFVIEW, 0, kDeliveryPost);
  const bool top_in = caret.top >= view.top && caret.top < view.bottom;
  const bool bottom_in = caret.bottom <= view.bottom;
  // A caret taller than the view can never fit, so its top being inside is enough: caret 1050 to
  // 1400 in a view 1000 to 1200 queues no vertical notice.
  const bool taller = caret.bottom - caret.top > view.bottom - view.top;
  if (top_in && (bottom_in || taller)) return;
  QueueNotification(instance, caret.top < view.top ? QDN_CARETABOVEVIEW : QDN_CARETBELOWVIEW, 0, kDeliveryPost);
}

// Masking keeps the sign bits of a negative code out of the upper part of the WPARAM;
// ScrollsToCaretFarAbove compares the same low word.
WPARAM CodeWord(int code) { return static_cast<WPARAM>(code & 0xFFFF); }

}  // namespace

// Returns 1 when a scroll request was posted, 0 when the caret was in view, could not be followed
// or was only reported to the host.
int ScrollCaretIntoView(HWND window, CEditorInstance* instance, HDC dc, int force, uint32_t flags) {
  if (!MayFollowCaret(window, instance, force)) return 0;
  RECT view{};
  (void)GetVisibleRectTwips(window, dc, instance, &view);
  // Summed in 64 bits and clamped, so a position far down the document cannot wrap around.
  view.top = SaturateToInt32(int64_t{view.top} + instance->scroll_y);
  view.bottom = SaturateToInt32(int64_t{view.bottom} + instance->scroll_y);
  const RECT caret = CaretRectTwips(window, instance);
  if ((instance->view_mode & (kViewScrollsHorizontal | kViewScrollsVertical)) == 0) {
    ReportOnly(instance, view, caret);
    return 0;
  }
  bool horizontal = false;
  if ((instance->view_mode & kViewScrollsHorizontal) != 0) {
    if (caret.left < view.left) {
      horizontal = true;
      if ((flags & kToPositionFromLeft) != 0) {
        // The caret ends up near the opposite edge: caret.right 9000 and a view 8000 wide give
        // 1300, and that view would end at 9300, 300 past the caret.
        PostMessageW(window, QDM_SETSCROLLPOS, 1, caret.right - (view.right - view.left) + kCaretClearance);
      } else {
        PostMessageW(window, QDM_HSCROLL, CodeWord(kScrollCaretFromAbove), 0);
      }
    } else if (caret.right > view.right) {
      horizontal = true;
      if ((flags & kToPositionFromRight) != 0) {
        PostMessageW(window, QDM_SETSCROLLPOS, 1, caret.left - kCaretClearance);
      } else {
        PostMessageW(window, QDM_HSCROLL, CodeWord(kScrollCaretFromBelow), 0);
      }
    }
  }
  if ((instance->view_mode & kViewScrollsVertical) != 0) {
    // Tested before the bottom, so a caret reaching out at both ends asks only for the upward
    // scroll. A horizontal request posted above stands in either case.
    if (caret.top < view.top) {
      if ((flags & kToPositionFromAbove) != 0) {
        PostMessageW(window, QDM_SETSCROLLPOS, 0, caret.bottom - (view.bottom - view.top) + kCaretClearance);
      } else {
        PostMessageW(window, QDM_VSCROLL, CodeWord(kScrollCaretFromAbove), 0);
      }
      return 1;
    }
    if (caret.bottom > view.bottom) {
      if ((flags & kToPositionFromBelow) != 0) {
        PostMessageW(window, QDM_SETSCROLLPOS, 0, caret.top - kCaretClearance);
      } else {
        PostMessageW(window, QDM_VSCROLL, CodeWord(kScrollCaretFromBelow), 0);
      }
      return 1;
    }
  }
  return horizontal ? 1 : 0;
}

// Answers 0 whether or not anything scrolled, also when the child reports no caret rectangle; 768
// means the view is neither page nor column mode.
int ScrollChildRectIntoView(HWND window, CEditorInstance* instance, HWND child, POINT offset) {
  const uint16_t mode = instance->view_mode & kViewModeBits;
  if (mode != kViewModePage && mode != kViewModeColumn) return kChildOutsidePageView;
  RECT rect{};
  if (SendMessageW(child, QDM_GETCARETRECT, 0, reinterpret_cast<LPARAM>(&rect)) == 0) return 0;
  RECT frame{};
  const LRESULT border = SendMessageW(child, QDM_GETFRAME, 0, reinterpret_cast<LPARAM>(&frame));
  // The child's rectangle is shifted by the offset, the low word of the frame message's answer and
  // the frame's left; the zeroed frame adds nothing if the child leaves it unfilled.
  const int32_t dx = offset.x + static_cast<int32_t>(border & 0xFFFF) + frame.left;
  const int32_t dy = offset.y + static_cast<int32_t>(border & 0xFFFF) + frame.top;
  OffsetRect(&rect, dx, dy);
  HDC dc = GetDC(window);
  if (dc != nullptr)
    (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom != 0 ? instance->zoom : 100, 2, instance);
  RECT view{};
  (void)GetVisibleRectTwips(window, dc, instance, &view);
  view.top = SaturateToInt32(int64_t{view.top} + instance->scroll_y);
  view.bottom = SaturateToInt32(int64_t{view.bottom} + instance->scroll_y);
  if (rect.left < view.left) {
    (void)ScrollHorizontally(window, instance, dc, kScrollRectFromAbove, 0, &rect, false, kNotifyQueued);
  } else if (rect.right > view.right) {
    (void)ScrollHorizontally(window, instance, dc, kScrollRectFromBelow, 0, &rect, false, kNotifyQueued);
  }
  if (rect.top < view.top) {
    (void)ScrollVertically(window, instance, dc, kScrollRectFromAbove, 0, &rect, false, kNotifyQueued);
  } else if (rect.bottom > view.bottom) {
    (void)ScrollVertically(window, instance, dc, kScrollRectFromBelow, 0, &rect, false, kNotifyQueued);
  }
  if (dc != nullptr) ReleaseDC(window, dc);
  return 0;
}

}  // namespace qd
