// SendMessageW and friends. No allocation and one handle lookup per message.
#include "user/message_send.h"

#include "qdwin/kernel.h"
#include "user/test_dialogs.h"
#include "user/thread_state.h"

namespace qdwin::user {

LRESULT SendTo(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!window || window->life == Life::Dead) return 0;
  WindowRef hold(window);
  SpyOnMessage(window->Handle(), message, wparam, lparam);
  WNDPROC procedure = window->procedure;
  if (!procedure) return DefWindowProcW(window->Handle(), message, wparam, lparam);
  return procedure(window->Handle(), message, wparam, lparam);
}

namespace {

LRESULT SendFromOtherThread(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Headless: the call runs on the sender's thread; InSendMessage tells the procedure.
  ThreadState& thread = CurrentThread();
  ++thread.foreign_sends;
  LRESULT result = SendTo(window, message, wparam, lparam);
  --thread.foreign_sends;
  return result;
}

void Broadcast(UINT message, WPARAM wparam, LPARAM lparam, bool post) {
  for (WindowRef& top : ChildrenOf(Desktop())) {
    if (!top.alive()) continue;
    if (post) PostMessageW(top->Handle(), message, wparam, lparam);
    else SendTo(top.get(), message, wparam, lparam);
  }
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    Broadcast(message, wparam, lparam, false);
    return 0;
  }
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (window->thread_id != 0 && window->thread_id != GetCurrentThreadId()) {
    return SendFromOtherThread(window, message, wparam, lparam);
  }
  return SendTo(window, message, wparam, lparam);
}

QDWIN_API BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    Broadcast(message, wparam, lparam, false);
    return TRUE;
  }
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  if (window->thread_id != 0 && window->thread_id != GetCurrentThreadId()) {
    return PostMessageW(hwnd, message, wparam, lparam);  // does not wait, as on Windows
  }
  SendTo(window, message, wparam, lparam);
  return TRUE;
}

QDWIN_API BOOL InSendMessage(void) { return CurrentThread().foreign_sends > 0; }

QDWIN_API LRESULT CallWindowProcW(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!procedure) return 0;
  WindowRef hold(LiveWindow(hwnd));
  return procedure(hwnd, message, wparam, lparam);
}
