// SetTimer and KillTimer.
#include "user/timers.h"

#include <algorithm>

#include "qdwin/kernel.h"
#include "user/thread_state.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// An elapse of 0 becomes USER_TIMER_MINIMUM. As the interval is never zero, a timer just taken is
// due strictly later, which lets QdTestAdvanceTime make progress.
UINT ClampElapse(UINT elapse) {
  return std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// The pointer leads into the vector, so adding or erasing a timer invalidates it. A null hwnd
// finds thread timers.
Timer* FindTimer(std::vector<Timer>& timers, HWND hwnd, UINT_PTR id) {
  for (Timer& t : timers) {
    if (t.hwnd == hwnd && t.id == id) return &t;
  }
  return nullptr;
}

// The thread timer ids count up from 1 and skip ids in use.
UINT_PTR NewThreadTimerId(ThreadState& thread) {
  for (;;) {
    UINT_PTR id = thread.next_thread_timer_id++;
    // Reached when the counter wraps; 0 is SetTimer's failure result and cannot be an id.
    if (id == 0) continue;
    if (!FindTimer(thread.timers, nullptr, id)) return id;
  }
}

}  // namespace

// Picks the longest overdue timer the filter accepts; on a tie the one earlier in the list wins.
// Without `remove` the due time stays, so the next call finds the same timer again.
bool TakeTimerMessage(const MessageFilter& filter, bool remove, MSG* out) {
  ThreadState& thread = CurrentThread();
  if (thread.timers.empty()) return false;
  ULONGLONG now = GetTickCount64();
  Timer* chosen = nullptr;
  for (Timer& t : thread.timers) {
    if (t.due > now) continue;
    MSG probe{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.procedure), static_cast<DWORD>(now), {}, 0};
    if (!filter.Accepts(probe)) continue;
    if (!chosen || t.due < chosen->due) chosen = &t;
  }
  if (!chosen) return false;
  *out = MSG{chosen->hwnd, WM_TIMER, chosen->id, reinterpret_cast<LPARAM>(chosen->procedure),
             static_cast<DWORD>(now), {}, 0};
  // Counted from now, not from the old due time: a 100 ms timer due at 100 but taken at 350 is
  // next due at 450.
  if (remove) chosen->due = now + chosen->elapse;
  return true;
}

// The time may already be past, and no message filter is applied. `due` is left untouched when
// there are no timers.
bool NextTimerDue(ULONGLONG* due) {
  ThreadState& thread = CurrentThread();
  if (thread.timers.empty()) return false;
  ULONGLONG earliest = thread.timers.front().due;
  for (const Timer& t : thread.timers) earliest = std::min(earliest, t.due);
  *due = earliest;
  return true;
}

bool IsTimerProcedure(HWND hwnd, UINT_PTR id, TIMERPROC procedure) {
  Timer* timer = FindTimer(CurrentThread().timers, hwnd, id);
  return timer && timer->procedure == procedure;
}

// Searches the calling thread's list, so it has to run on the thread that set the timers.
void KillWindowTimers(HWND hwnd) {
  auto& timers = CurrentThread().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (hwnd && !LiveWindowOrError(hwnd)) return 0;
  ThreadState& thread = CurrentThread();
  ULONGLONG due = GetTickCount64() + ClampElapse(elapse);
  if (!hwnd) {
    // A thread timer: an existing id is replaced, otherwise a new id is chosen.
    if (!id || !FindTimer(thread.timers, nullptr, id)) id = NewThreadTimerId(thread);
  }
  // Setting a timer again restarts its interval and replaces its procedure, which keeps each
  // window and id pair unique in the list.
  if (Timer* existing = FindTimer(thread.timers, hwnd, id)) {
    existing->elapse = ClampElapse(elapse);
    existing->procedure = procedure;
    existing->due = due;
    // A window timer may have id 0; it is stored under 0, but 1 is returned because 0 would mean
    // failure.
    return hwnd ? (id ? id : 1) : id;
  }
  thread.timers.push_back(Timer{hwnd, id, ClampElapse(elapse), procedure, due});
  return hwnd ? (id ? id : 1) : id;
}

// Stops at the first match, which is enough because SetTimer keeps pairs unique. Another thread's
// timer is not found and gives ERROR_INVALID_PARAMETER.
QDWIN_API BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = CurrentThread().timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      timers.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
