// PostMessageW, PostThreadMessageW, PostQuitMessage, GetMessageW, PeekMessageW,
// DispatchMessageW and the message time and position.
#include "user/message_loop.h"

#include <algorithm>

#include "qdwin/kernel.h"
#include "user/hooks.h"
#include "user/invalidation.h"
#include "user/keyboard_state.h"
#include "user/message_send.h"
#include "user/thread_state.h"
#include "user/timers.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// Carries messages from the posting calls to the window procedures. Posts are stamped and handed
// to the target thread; GetMessageW and PeekMessageW check their arguments, build a filter and go
// through PeekOnce, which asks each source in turn and stops at the first that answers.
// DispatchMessageW then runs a timer procedure or sends to the window. A removed message is also
// kept in the thread's `current`, from which GetMessageTime and GetMessagePos answer.
constexpr unsigned kLongestWait = 50;  // GetMessageW looks at the clock at least this often

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// WH_KEYBOARD sees key messages as they are taken; a nonzero answer discards the message.
bool KeyboardHookDiscards(const MSG& msg, bool remove) {
  if (!IsKeyMessage(msg.message) || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) return false;
  if (!AnyHooks(WH_KEYBOARD)) return false;
  return CallHookChain(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, msg.wParam, msg.lParam) != 0;
}

// Loops because the keyboard hook may reject one message after another; returns false once the
// queue holds nothing more that the filter accepts.
bool TakePosted(ThreadState& thread, const MessageFilter& filter, bool remove, MSG* out) {
  while (thread.queue.Take(filter, remove, out)) {
    if (!KeyboardHookDiscards(*out, remove)) return true;
    // On a mere peek the rejected message is still queued, so it is taken out here; otherwise the
    // loop would find the same one again without end.
    if (!remove) thread.queue.Take(filter, true, out);
  }
  return false;
}

}  // namespace

void StampMessage(MSG* msg) {
  msg->time = GetTickCount();
  GetCursorPos(&msg->pt);
}

bool PeekOnce(const MessageFilter& filter, bool remove, MSG* out) {
  ThreadState& thread = CurrentThread();
  // The short-circuit keeps the order: a later source is asked only when the earlier ones had
  // nothing, so a paint or timer message waits until the posted ones are gone.
  bool found = TakePosted(thread, filter, remove, out) || thread.queue.TakeQuit(filter, remove, out) ||
               TakePaintMessage(filter, out) || TakeTimerMessage(filter, remove, out);
  if (!found) return false;
  // The key state follows the message as it was taken: a hook that turns it into WM_NULL
  // (a dialog took the key) must not leave a Shift or Ctrl held or released for ever.
  if (remove) SyncKeyStateWith(*out);
  if (AnyHooks(WH_GETMESSAGE)) {
    // The hook gets the caller's own MSG and may rewrite it in place, so what is stored and
    // returned below is the message as the hook left it.
    CallHookChain(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
  }
  // A peek that leaves the message queued does not change what GetMessageTime and GetMessagePos
  // report.
  if (remove) thread.current = *out;
  return true;
}

}  // namespace qdwin::user

using namespace qdwin::user;

namespace {

bool PostTo(DWORD thread_id, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg{hwnd, message, wparam, lparam, 0, {}, 0};
  // Time and cursor position are those of the post, not of the later retrieval.
  StampMessage(&msg);
  return PostToThread(thread_id, msg);
}

// Null and (HWND)-1 are filter values rather than windows, so they skip the lookup; another handle
// must name a live window or the retrieval fails.
bool MakeFilter(HWND hwnd, UINT first, UINT last, MessageFilter* filter) {
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !LiveWindowOrError(hwnd)) return false;
  *filter = MessageFilter{hwnd, first, last};
  return true;
}

}  // namespace

QDWIN_API BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
  if (hwnd == HWND_BROADCAST) {
    for (WindowRef& top : ChildrenOf(Desktop())) {
      // Posting to one window can fail without stopping the rest; a broadcast reports TRUE either
      // way.
      if (top.alive()) PostTo(top->thread_id, top->Handle(), message, wparam, lparam);
    }
    return TRUE;
  }
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  if (window->IsDesktop()) return TRUE;  // nobody reads the desktop's queue
  return PostTo(window->thread_id, hwnd, message, wparam, lparam);
}

QDWIN_API BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (thread_id == GetCurrentThreadId()) CurrentThread();
  if (!PostTo(thread_id, nullptr, message, wparam, lparam)) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

QDWIN_API void PostQuitMessage(int exit_code) { CurrentThread().queue.PostQuit(exit_code); }

QDWIN_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  MessageFilter filter;
  if (!msg || !MakeFilter(hwnd, first, last, &filter)) return FALSE;
  return PeekOnce(filter, (remove & PM_REMOVE) != 0, msg);
}

QDWIN_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  MessageFilter filter;
  // The -1 is nonzero, so a loop that tests only for nonzero takes this failure for a message;
  // callers have to compare with 0 or -1.
  if (!msg || !MakeFilter(hwnd, first, last, &filter)) return -1;
  ThreadState& thread = CurrentThread();
  while (!PeekOnce(filter, true, msg)) {
    unsigned wait = kLongestWait;
    ULONGLONG due = 0, now = GetTickCount64();
    // Sleeps until the next timer is due, within the cap: due in 30 ms waits 30, due in 200 ms
    // waits 50, and an overdue timer waits 0. Testing `due > now` first keeps the unsigned
    // subtraction from wrapping.
    if (NextTimerDue(&due)) wait = static_cast<unsigned>(std::min<ULONGLONG>(due > now ? due - now : 0, wait));
    thread.queue.WaitForPost(wait);
  }
  return msg->message != WM_QUIT;
}

QDWIN_API LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a procedure this thread set runs: a posted WM_TIMER cannot name arbitrary code.
    if (!IsTimerProcedure(msg->hwnd, msg->wParam, procedure)) return 0;
    procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // Thread messages have no window to go to, so dispatching one does nothing.
  if (!msg->hwnd) return 0;
  Window* window = LiveWindowOrError(msg->hwnd);
  if (!window) return 0;
  return SendTo(window, msg->message, msg->wParam, msg->lParam);
}

QDWIN_API LONG GetMessageTime(void) { return static_cast<LONG>(CurrentThread().current.time); }

QDWIN_API DWORD GetMessagePos(void) {
  const POINT& pt = CurrentThread().current.pt;
  // x goes in the low word and y in the high word, each cut to 16 bits. (-5, 10) becomes
  // 0x000AFFFB, so readers must sign-extend the halves to get negative coordinates back.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

QDWIN_API UINT RegisterWindowMessageW(LPCWSTR name) {
  // The IS_INTRESOURCE test must come before `name[0]`, because such a value is a small integer
  // and not a readable address.
  if (!name || IS_INTRESOURCE(name) || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Equal names give the same atom, which is how separate callers agree on one message number.
  return GlobalAddAtomW(name);
}
