// SendMessageW and friends. No allocation and one handle lookup per message.
#include "user/message_send.h"

#include "qdwin/kernel.h"
#include "user/test_dialogs.h"
#include "user/thread_state.h"

namespace qdwin::user {

namespace {

// Marks the window as the innermost delivery of the thread for one send.
class Delivery {
 public:
  explicit Delivery(Window* window) : outer_(innermost_delivery) { innermost_delivery = window; }
  ~Delivery() { innermost_delivery = outer_; }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

 private:
  Window* outer_;
};

}  // namespace

namespace {

LRESULT Deliver(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND hwnd = window->Handle();
  SpyOnMessage(hwnd, message, wparam, lparam);
  WNDPROC procedure = window->procedure;
  if (!procedure) return DefWindowProcW(hwnd, message, wparam, lparam);
  return procedure(hwnd, message, wparam, lparam);
}

}  // namespace

LRESULT SendTo(Window* window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!window || window->life == Life::Dead) return 0;
  // The window this thread delivers to innermost is held by that delivery until it ends.
  if (window == innermost_delivery) return Deliver(window, message, wparam, lparam);
  WindowRef hold(window);
  Delivery delivery(window);
  return Deliver(window, message, wparam, lparam);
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
  // A subclass passing on a message of the window being delivered to: that send holds it.
  Window* delivering = innermost_delivery;
  if (delivering && delivering->handle == qdwin::FromHandle(hwnd) && hwnd != nullptr) {
    return procedure(hwnd, message, wparam, lparam);
  }
  WindowRef hold(LiveWindow(hwnd));
  return procedure(hwnd, message, wparam, lparam);
}
