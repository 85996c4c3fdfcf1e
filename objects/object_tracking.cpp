// Object tracking seen from the editor (see object_tracking.h).
#include "objects/object_tracking.h"

#include "core/editor_instance.h"
#include "edit/edit_timers.h"
#include "edit/selection_bits.h"

namespace qd {

// Marks the instance as tracking while an object is dragged or sized, and starts and stops the
// scroll timer along with that mark.
void BeginObjectTracking(HWND window, CEditorInstance* instance) {
  instance->object_tracking = true;
  constexpr uint16_t kScrolls = selection_bits::kViewScrollsVertically | selection_bits::kViewScrollsHorizontally;
  // The flag is already set here, so tracking is on even when no timer starts.
  if (RunningEditTimer() != 0 || (instance->view_mode & kScrolls) == 0) return;
  (void)StartEditTimer(window, instance, kTimerObjectScroll, kAutoScrollIntervalMs);
}

void EndObjectTracking(HWND window, CEditorInstance* instance) {
  instance->object_tracking = false;
  if (const UINT_PTR running = RunningEditTimer()) (void)StopEditTimer(window, instance, running);
}

}  // namespace qd
