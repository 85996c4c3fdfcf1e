// Timers of a thread, driven by GetTickCount64 (the manual clock in tests).
//
// A due timer makes one WM_TIMER when the queue has nothing else (after WM_PAINT); taking it
// schedules the next one an interval after that moment, so a late timer never piles up.
#pragma once

#include "user/message_queue.h"

namespace qdwin::user {

bool TakeTimerMessage(const MessageFilter& filter, bool remove, MSG* out);
// The earliest due time of the thread's timers; false without timers.
bool NextTimerDue(ULONGLONG* due);
// True when the procedure belongs to a live timer of this window and id.
bool IsTimerProcedure(HWND hwnd, UINT_PTR id, TIMERPROC procedure);
void KillWindowTimers(HWND hwnd);

}  // namespace qdwin::user
