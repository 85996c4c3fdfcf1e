// The editing-timer messages: WM_TIMER and QDM_TIMERTICK (2144, the ticks of a host that
// runs the timers) by timer id. A tick of a timer this window does not run is ignored.
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "edit/edit_timers.h"
#include "exchange/drag_session.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourHostedDisplayBit = 0x200000;

void AutoScrollTick(HWND window, CEditorInstance* instance) {
  const POINT point = RememberedEditTimerPoint();
  const int32_t scroll_x = instance->scroll_x;
  const int32_t scroll_y = instance->scroll_y;
  // The step runs first; the timer ends when it answers 0 or when the mouse capture has gone, so
  // scrolling does not outlast the capture.
  if (AutoScrollStep(window, instance, point, 0) == 0 || !HasMouseCapture(instance)) {
    (void)StopEditTimer(window, instance, kTimerAutoScroll);
    return;
  }
  // The selection follows the scroll.
  if (instance->scroll_x != scroll_x || instance->scroll_y != scroll_y) {
    // A resting mouse sends no move, so one is sent at the remembered point with the left button
    // down. The casts keep the low 16 bits, so -5 still arrives as -5 when read as signed.
    const LPARAM at = MAKELPARAM(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
    (void)SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at);
  }
}

void ObjectScrollTick(HWND window, CEditorInstance* instance) {
  // With the bit set the cursor is not polled, and the point remembered last is used as it is.
  if ((instance->behaviour_options & kBehaviourHostedDisplayBit) == 0) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    RememberEditTimerPoint(cursor);
  }
  const POINT point = RememberedEditTimerPoint();
  // A -1 in either coordinate skips the step for this tick.
  if (point.x != -1 && point.y != -1) (void)AutoScrollStep(window, instance, point, 0);
}

}  // namespace

LRESULT HandleTimerMessage(HWND window, UINT /*message*/, WPARAM wparam, LPARAM /*lparam*/,
                           CEditorInstance* instance) {
  const UINT_PTR id = static_cast<UINT_PTR>(wparam);
  if (!IsEditTimerRunning(id) || EditTimerWindow() != window) return 0;
  switch (id) {
    case kTimerDoubleClick:
      (void)StopEditTimer(window, instance, id);
      break;
    case kTimerDragDelay:
      (void)StopEditTimer(window, instance, id);
      // The timer is stopped first, so one delay starts one drag.
      StartDrag(window, instance);
      break;
    case kTimerAutoScroll:
      AutoScrollTick(window, instance);
      break;
    // Passed on as WM_TIMER whichever message brought the tick.
    case kTimerHostedDrag:
      (void)HandleDragMessage(window, WM_TIMER, id, 0);
      break;
    case kTimerObjectScroll:
      ObjectScrollTick(window, instance);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace qd
