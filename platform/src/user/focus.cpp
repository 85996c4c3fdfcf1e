// SetFocus, GetFocus, SetActiveWindow, GetActiveWindow, SetCapture, ReleaseCapture.
#include "user/focus.h"

#include "qdwin/kernel.h"
#include "user/hooks.h"
#include "user/message_send.h"
#include "user/thread_state.h"

namespace qdwin::user {
namespace {

// False for a handle that no longer names a live window, so callers may pass a stored handle
// without checking it first.
bool IsInside(HWND hwnd, const Window* root) {
  Window* window = LiveWindow(hwnd);
  return window && IsSelfOrAncestor(root, window);
}

HWND MoveFocus(HWND target) {
  ThreadState& thread = CurrentThread();
  HWND old = thread.focus;
  if (old == target) return old;
  // The hook is asked before anything changes; a nonzero answer leaves the focus where it was.
  if (AnyHooks(WH_CBT) &&
      CallHookChain(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(target), reinterpret_cast<LPARAM>(old))) {
    return nullptr;
  }
  // The new focus is stored before any message goes out, so GetFocus in the WM_KILLFOCUS handler
  // already gives the target. That also lets the test after the message notice a handler that
  // moved the focus again.
  thread.focus = target;
  if (Window* previous = LiveWindow(old)) SendTo(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(target), 0);
  if (thread.focus != target) return old;  // the old window moved the focus elsewhere
  // Looked up only now, because the WM_KILLFOCUS handler may have destroyed the target.
  if (Window* next = LiveWindow(target)) SendTo(next, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

void Deactivate(ThreadState& thread, Window* old_window, HWND new_active) {
  // Null when no window was active or the old one is no longer live.
  if (!old_window) return;
  SendTo(old_window, WM_NCACTIVATE, FALSE, 0);
  WPARAM state = MAKEWPARAM(WA_INACTIVE, (old_window->style & WS_MINIMIZE) ? 1 : 0);
  SendTo(old_window, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(new_active));
  (void)thread;
}

void ReleaseCaptureInside(const Window* root) {
  ThreadState& thread = CurrentThread();
  if (thread.capture && IsInside(thread.capture, root)) ReleaseCapture();
}

}  // namespace

void ActivateWindow(Window* window, bool by_mouse) {
  // A child is never activated itself; the request goes to its top-level window.
  Window* top = TopLevelOf(window);
  if (!top || top->IsDesktop() || (top->style & WS_DISABLED)) return;
  ThreadState& thread = CurrentThread();
  HWND old = thread.active;
  if (old == top->Handle()) return;
  if (AnyHooks(WH_CBT)) {
    CBTACTIVATESTRUCT info{by_mouse, old};
    if (CallHookChain(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(top->Handle()),
                      reinterpret_cast<LPARAM>(&info))) {
      return;
    }
  }
  WindowRef hold(top);
  thread.active = top->Handle();
  Deactivate(thread, LiveWindow(old), top->Handle());
  // The old window's handlers may have destroyed this window or activated another. Going on would
  // send activation messages for a state that has passed.
  if (!hold.alive() || thread.active != top->Handle()) return;
  SendTo(top, WM_NCACTIVATE, TRUE, 0);
  WPARAM state = MAKEWPARAM(by_mouse ? WA_CLICKACTIVE : WA_ACTIVE, (top->style & WS_MINIMIZE) ? 1 : 0);
  SendTo(top, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(old));
  // A WM_ACTIVATE handler may already have put the focus on a child of this window; that choice is
  // kept, and only a focus outside the window moves to it.
  if (hold.alive() && thread.active == top->Handle() && !IsInside(thread.focus, top)) MoveFocus(top->Handle());
}

void ActivateOtherIfActive(Window* window) {
  ThreadState& thread = CurrentThread();
  if (!thread.active || !IsInside(thread.active, window)) return;
  Window* owner = window->owner;
  if (owner && owner->life == Life::Alive && (owner->style & WS_VISIBLE)) {
    ActivateWindow(owner, false);
    return;
  }
  // With no visible, living owner nothing becomes active. The field is cleared before the
  // messages, so handlers already see that.
  HWND old = thread.active;
  thread.active = nullptr;
  Deactivate(thread, LiveWindow(old), nullptr);
  if (IsInside(thread.focus, window)) MoveFocus(nullptr);
}

void ReleaseInputFrom(Window* window) {
  ReleaseCaptureInside(window);
  ThreadState& thread = CurrentThread();
  if (IsInside(thread.focus, window)) {
    Window* parent = window->parent;
    // A child hands the focus to its parent, unless the parent is being destroyed too or is the
    // desktop; then the focus goes to none.
    bool to_parent = window->IsChild() && parent && !parent->destroy_sent && !parent->IsDesktop();
    MoveFocus(to_parent ? parent->Handle() : nullptr);
  }
  // Comes after the focus has left the window, so activating the owner finds the focus outside and
  // moves it to the owner.
  if (!window->IsChild()) ActivateOtherIfActive(window);
}

// The activation stays as it is; only focus and capture are taken away.
void DropInputOnDisable(Window* window) {
  ReleaseCaptureInside(window);
  if (IsInside(CurrentThread().focus, window)) MoveFocus(nullptr);
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API HWND SetFocus(HWND hwnd) {
  if (!hwnd) return MoveFocus(nullptr);
  Window* window = LiveWindowOrError(hwnd);
  if (!window || window->IsDesktop()) return nullptr;
  ThreadState& thread = CurrentThread();
  if (thread.focus == hwnd) return hwnd;
  WindowRef hold(window);
  Window* top = TopLevelOf(window);
  // The focus may only lie inside the active window, so the top-level window is activated first. A
  // hook, a disabled window or a handler can prevent that, and then the focus is not set.
  if (thread.active != top->Handle()) {
    ActivateWindow(top, false);
    if (!hold.alive() || thread.active != top->Handle()) return nullptr;
  }
  return MoveFocus(hwnd);
}

QDWIN_API HWND GetFocus(void) { return CurrentThread().focus; }

QDWIN_API HWND GetActiveWindow(void) { return CurrentThread().active; }

QDWIN_API HWND SetActiveWindow(HWND hwnd) {
  HWND old = CurrentThread().active;
  if (!hwnd) {
    // Null passes the activation to the visible owner of the active window, or to none.
    if (Window* active = LiveWindow(old)) ActivateOtherIfActive(active);
    return old;
  }
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return nullptr;
  ActivateWindow(window, false);
  return old;
}

QDWIN_API HWND GetForegroundWindow(void) { return CurrentThread().active; }

QDWIN_API BOOL SetForegroundWindow(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  ActivateWindow(window, false);
  // ActivateWindow reports nothing, so success is read from the resulting state.
  return CurrentThread().active == TopLevelOf(window)->Handle();
}

QDWIN_API HWND SetCapture(HWND hwnd) {
  ThreadState& thread = CurrentThread();
  HWND old = thread.capture;
  if (hwnd && !LiveWindowOrError(hwnd)) return nullptr;
  // Stored before WM_CAPTURECHANGED is sent, so the window losing the capture sees the new holder
  // in GetCapture. Setting the same window again sends nothing.
  thread.capture = hwnd;
  if (old && old != hwnd) {
    if (Window* previous = LiveWindow(old)) SendTo(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return old;
}

QDWIN_API BOOL ReleaseCapture(void) {
  ThreadState& thread = CurrentThread();
  HWND old = thread.capture;
  if (!old) return TRUE;
  // Cleared before the message, so a handler that calls ReleaseCapture again returns at once
  // instead of recursing.
  thread.capture = nullptr;
  if (Window* previous = LiveWindow(old)) SendTo(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

QDWIN_API HWND GetCapture(void) { return CurrentThread().capture; }
