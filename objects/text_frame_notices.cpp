// The notices of text frames (see text_frame_notices.h).
#include "objects/text_frame_notices.h"

#include <algorithm>
#include <initializer_list>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/update_area.h"
#include "objects/object_anchoring.h"
#include "objects/object_list.h"
#include "objects/object_window_view.h"
#include "objects/text_frame_focus.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "render/header_footer_placement.h"

namespace qd {

namespace {

// Both bounds are inclusive. HandleTextFrameNotice answers 0 for codes outside them, so a classic
// control code such as EN_CHANGE (0x0300, 768) stops there.
constexpr UINT kFirstNotice = 1792;
constexpr UINT kLastNotice = 1920;
constexpr UINT kFrameFocused = 1796;
constexpr UINT kFrameViewNotVisible = 1809;
constexpr UINT kFrameLeftByMouse = 1884;
constexpr int kHeaderFooterFirstControlId = 0x800A;
constexpr int kHeaderFooterLastControlId = 0x800F;

bool In(UINT code, std::initializer_list<UINT> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// These codes bypass the queue: the host's answer to SendNotification becomes the frame's own
// result, whereas queued codes answer 0.
bool SentAtOnce(UINT code) { return In(code, {1806, 1833, 1835, 1867, 1892}); }

// The codes here still reach the host, but with 0 in place of the value the frame passed.
bool QueuedWithoutValue(UINT code) {
  return (code >= 1798 && code <= 1800) || (code >= 1863 && code <= 1866) ||
         In(code, {1804, 1805, 1815, 1819, 1820, 1825, 1832, 1841, 1842, 1856});
}

// Has to be tested before the final queueing step, which forwards whatever is left: a code missing
// from this list reaches the host.
bool Ignored(UINT code) {
  return (code >= 1801 && code <= 1803) || (code >= 1816 && code <= 1818) || (code >= 1836 && code <= 1839) ||
         (code >= 1844 && code <= 1846) || (code >= 1850 && code <= 1852) || (code >= 1859 && code <= 1861) ||
         (code >= 1896 && code <= 1900) || (code >= 1909 && code <= 1913) ||
         In(code, {1797, 1807, 1808, 1826, 1827, 1868, 1869, 1879, 1880, 1883, 1886, 1891});
}

// True when the editor's own control id lies in 0x800A to 0x800F, the display is not hosted, and
// the object is flagged as header or footer content. An id without an entry gives false, so the
// flags of an unfilled record are not consulted.
bool EditsHeaderFooterObject(HWND editor, const CEditorInstance* instance, uint16_t id) {
  const int control = GetDlgCtrlID(editor);
  if (control < kHeaderFooterFirstControlId || control > kHeaderFooterLastControlId) return false;
  if (instance->behaviour_options & kBehaviourHostedDisplay) return false;
  ObjectRecord r{};
  return GetObjectEntry(id, &r) && (r.flags & kObjectInHeaderFooter);
}

// Widening to unsigned first keeps the shift defined for ids from 0x8000 up. Id 5 gives
// 0x00050000; id 0x8001 gives 0x80010000, a negative parameter.
int32_t Parameter(uint16_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) << 16); }

void Activate(HWND editor, CEditorInstance* instance, HWND frame, UINT code, uint16_t value, uint16_t id) {
  // Another frame's editing ends where this one's begins.
  if (instance->focused_text_frame != nullptr && instance->focused_text_frame != frame) {
    CloseTextFrameRecord(editor, instance, instance->focused_text_frame);
  }
  // Stored before the header or footer is deactivated and the caret placed, so those calls already
  // find this frame in the instance.
  instance->focused_text_frame = frame;
  if (instance->active_header_footer != nullptr) (void)DeactivateHeaderFooter(editor, instance, true);
  if (PlaceCaretAtObject(editor, instance, id)) {
    (void)ReformatAndDisplay(editor, nullptr, nullptr, instance, kReformatLocateCaret);
  }
  // A focus notice carries the bare id; a forwarded activation keeps its value and has the id in
  // the high word.
  if (code == kFrameFocused) {
    QueueNotification(instance, QDN_TEXTFRAMEACTIVATED, id, 1);
    if (EditsHeaderFooterObject(editor, instance, id) && GetParent(editor) != nullptr) {
      ReparentObjectWindow(frame, GetParent(editor));
    }
  } else {
    QueueNotificationEx(instance, QDN_TEXTFRAMEACTIVATED, value, Parameter(id), 1);
  }
  // The frame's editing becomes one step of the owner's history.
  OpenTextFrameRecord(editor, instance, frame, id);
}

void Leave(HWND editor, CEditorInstance* instance, HWND frame, UINT code, uint16_t value, uint16_t id) {
  if (code == kFrameLeftByMouse) {
    QueueNotification(instance, QDN_TEXTFRAMEDEACTIVATED, id, 1);
    // Undoes the move Activate makes for header and footer objects. The window is tested first
    // because a destroyed frame has no parent to compare.
    if (IsWindow(frame) && GetParent(frame) != editor) ReparentObjectWindow(frame, editor);
  } else {
    QueueNotificationEx(instance, QDN_TEXTFRAMEDEACTIVATED, value, Parameter(id), 1);
  }
  (void)LeaveTextFrame(editor, instance);
  CloseTextFrameRecord(editor, instance, frame);
}

}  // namespace

LRESULT HandleTextFrameNotice(HWND editor, CEditorInstance* instance, HWND frame, UINT code, uint16_t value,
                              uint16_t id) {
  if (code < kFirstNotice || code > kLastNotice) return 0;
  // With the range check above, the first half covers 1792 to 1795.
  if (code <= 1795 || code == kFrameViewNotVisible) {
    (void)ScrollChildRectIntoView(editor, instance, frame, POINT{0, 0});
    return 0;
  }
  if (code == kFrameFocused || code == QDN_TEXTFRAMEACTIVATED) {
    Activate(editor, instance, frame, code, value, id);
    return 0;
  }
  if (code == QDN_TEXTFRAMEDEACTIVATED || code == kFrameLeftByMouse) {
    Leave(editor, instance, frame, code, value, id);
    return 0;
  }
  if (code == QDN_UPDATEAREA) {
    RECT rect{};
    // The rectangle starts empty, so a frame that leaves it untouched adds nothing to the owner's
    // dirty area.
    SendMessageW(frame, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&rect));
    if (!IsRectEmpty(&rect)) (void)AccumulateDirtyRect(editor, instance, &rect, frame, false, 0, 0);
    return 0;
  }
  if (SentAtOnce(code)) return SendNotification(editor, static_cast<uint16_t>(code), value, Parameter(id));
  // Sent like the codes above, with its answer returned, but with the value dropped.
  if (code == 1862) return SendNotification(editor, static_cast<uint16_t>(code), 0, Parameter(id));
  if (Ignored(code)) return 0;
  QueueNotificationEx(instance, static_cast<uint16_t>(code), QueuedWithoutValue(code) ? 0 : value, Parameter(id), 1);
  return 0;
}

}  // namespace qd
