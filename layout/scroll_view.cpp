// Moving the view: a new scroll position, the window contents moved by whole pixels (or
// repainted), the caret placed again, and the host told (see scrolling.h).
#include <algorithm>
#include <cstdlib>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "layout/caret.h"
#include "layout/caret_notifications.h"
#include "layout/layout_requests.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/object_window_view.h"
#include "objects/selected_object.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "fields/field_services.h"
#include "fields/form_field_popup.h"
#include "render/header_footer_placement.h"

namespace qd {
namespace {

// Both axes share one path through Scroll: measure the page, get the new position, stop if nothing
// changes, move or repaint the contents, place the child windows, then tell the host. MoveContents
// stores the new position in the instance, so the target is computed from the old one, while
// RenewMapping and CaretInView must run after the store. An Axis value selects the position field,
// the resolution and the notifications. A stored zoom of 0 counts as 100.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

struct Axis {
  bool vertical;
  uint16_t notice;
  uint16_t notice_by;
};

constexpr Axis kHorizontal{false, QDN_HSCROLL, QDN_HSCROLLBY};
constexpr Axis kVertical{true, QDN_VSCROLL, QDN_VSCROLLBY};

int32_t ClientPageTwips(HWND window, HDC dc, const CEditorInstance* instance, bool vertical) {
  RECT client{};
  GetClientRect(window, &client);
  const int dpi = GetEffectiveDpi(dc, instance, vertical ? LOGPIXELSY : LOGPIXELSX);
  return PixelsToTwips(vertical ? client.bottom - client.top : client.right - client.left, dpi, Zoom(instance));
}

void StorePosition(CEditorInstance* instance, const Axis& axis, int32_t position) {
  if (axis.vertical) {
    instance->scroll_y = position;
  } else {
    instance->scroll_x = position;
  }
}

void RenewMapping(HDC dc, CEditorInstance* instance) {
  // The horizontal position is part of the mapping, so the mapping must be set again once scroll_x
  // changes; the vertical position is not passed.
  if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, Zoom(instance), 2, instance);
}

void PlaceCaretAgain(HWND window, HDC dc, CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const int32_t metrics[2] = {instance->caret_top_offset, instance->caret_height};
  UpdateCaretAfterLayout(window, dc, kReformatPaint, instance, POINT{caret.x, caret.y}, metrics);
}

bool CaretInView(HWND window, HDC dc, const CEditorInstance* instance) {
  const RECT caret = CaretRectTwips(window, instance);
  const int32_t page = ClientPageTwips(window, dc, instance, true);
  // Any overlap counts, touching edges do not: with scroll_y 1000, a caret from 760 to 1000 is out
  // of view and one from 900 to 1100 is in view.
  return caret.bottom > instance->scroll_y && caret.top < int64_t{instance->scroll_y} + page;
}

// Moves the contents by the pixels between the two positions; answers the pixels moved.
int32_t MoveContents(HWND window, HDC dc, CEditorInstance* instance, const Axis& axis, int32_t old_position,
                     int32_t position, int32_t page, bool no_blit) {
  const int dpi = GetEffectiveDpi(dc, instance, axis.vertical ? LOGPIXELSY : LOGPIXELSX);
  // Vertically each position is converted by itself, so successive scrolls add up to exactly the
  // pixels between the first and the last position. A positive count moves the contents down or
  // right: at 96 dpi and zoom 100, going from 0 to 300 twips gives -20.
  const int32_t pixels = axis.vertical ? TwipsToPixels(old_position, dpi, Zoom(instance)) -
                                             TwipsToPixels(position, dpi, Zoom(instance))
                                       : TwipsToPixels(old_position - position, dpi, Zoom(instance));
  // A vertical move of a page or more leaves none of the old pixels in view, so there is nothing
  // worth moving.
  const bool near = !axis.vertical || std::abs(int64_t{position} - old_position) < page;
  if ((instance->style_options & kStylePaintsOwnBackground) != 0 && !no_blit && near) {
    // Only the children in view move with the pixels; the object windows out of view are
    // placed afterwards, and most of them stay parked where they are.
    RECT client{};
    GetClientRect(window, &client);
    const UINT how = SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN;
    if (axis.vertical) {
      ScrollWindowEx(window, 0, pixels, &client, nullptr, nullptr, nullptr, how);
    } else {
      ScrollWindowEx(window, pixels, 0, &client, nullptr, nullptr, nullptr, how);
    }
    StorePosition(instance, axis, position);
    RenewMapping(dc, instance);
    if (axis.vertical && CaretInView(window, dc, instance)) PlaceCaretAgain(window, dc, instance);
    return pixels;
  }
  HideOwnCaret(window, instance);
  (void)RedrawControl(window, nullptr, instance);
  StorePosition(instance, axis, position);
  RenewMapping(dc, instance);
  if (!axis.vertical || CaretInView(window, dc, instance)) PlaceCaretAgain(window, dc, instance);
  return pixels;
}

void Notify(HWND window, CEditorInstance* instance, const Axis& axis, int notify_mode, int32_t pixels) {
  if (notify_mode == kNotifyQueued) {
    QueueNotification(instance, axis.notice, 0, 0);
  } else {
    (void)SendNotification(window, axis.notice, 0, 0);
  }
  const bool hosted = (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
  // The pixel count can be 0 although the position changed, when an exact position differs by less
  // than a pixel. The plain notice has gone out by then, but the one with the distance is held
  // back.
  if (hosted && !IsWindowVisible(window) && (instance->style_options & kStyleNotificationsOff) == 0 && pixels != 0) {
    // Distances of 65535 pixels or more are reported as -1; smaller ones keep their sign, so -20
    // goes out as -20.
    const int32_t value = std::abs(int64_t{pixels}) >= 0xFFFF ? -1 : pixels;
    (void)SendNotification(window, axis.notice_by, 0, value);
  }
}

int Scroll(HWND window, CEditorInstance* instance, HDC dc, const Axis& axis, int code, int32_t value,
           const RECT* rect, bool no_blit, int notify_mode) {
  const int32_t page = ClientPageTwips(window, dc, instance, axis.vertical);
  const int32_t old_position = axis.vertical ? instance->scroll_y : instance->scroll_x;
  const int bar = axis.vertical ? SB_VERT : SB_HORZ;
  // kScrollSetExactly bypasses ComputeScrollTarget and with it the update of the scroll bar, so
  // the caller answers for the range and the bar.
  const int32_t position = !axis.vertical && code == kScrollSetExactly
                               ? value
                               : ComputeScrollTarget(window, dc, bar, page, instance, code, value, rect);
  // Snapping may have led back to the old position; then nothing moves and the host is not told.
  if (position == old_position) return 0;
  // A selected object hides its selection frame while the contents move.
  const bool hosted = (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
  HWND selected = hosted ? nullptr : GetSelectedObjectWindow(instance);
  if (selected != nullptr) SendMessageW(selected, kMessageToggleTrackFrame, 0, 0);
  const int32_t pixels = MoveContents(window, dc, instance, axis, old_position, position, page, no_blit);
  // The message is a toggle, so it has to go to the same window once before and once after the
  // move.
  if (selected != nullptr) SendMessageW(selected, kMessageToggleTrackFrame, 0, 0);
  PlaceActiveHeaderFooter(window, instance, dc);
  PlaceNestedEditors(window, instance, dc);
  PlaceFieldPopupAfterScroll(window, instance, dc);
  PlaceViewChildWindows(window, instance, dc);
  // Sent last, when the position is stored and the child windows have been placed for it.
  Notify(window, instance, axis, notify_mode, pixels);
  return 1;
}

}  // namespace

int ScrollHorizontally(HWND window, CEditorInstance* instance, HDC dc, int code, int32_t value, const RECT* rect,
                       bool no_blit, int notify_mode) {
  return Scroll(window, instance, dc, kHorizontal, code, value, rect, no_blit, notify_mode);
}

// kScrollSetExactly is not exact on this axis: ComputeScrollTarget has no case for it and only
// clamps the current position.
int ScrollVertically(HWND window, CEditorInstance* instance, HDC dc, int code, int32_t value, const RECT* rect,
                     bool no_blit, int notify_mode) {
  return Scroll(window, instance, dc, kVertical, code, value, rect, no_blit, notify_mode);
}

}  // namespace qd
