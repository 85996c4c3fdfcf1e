#include "edit/dialog_keyboard_hook.h"

#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr int kDialogCount = 3;

// Process-wide, as the dialogs are: every editor window of the process shares them.
struct DialogHookState {
  HWND dialogs[kDialogCount];
  HHOOK hook;
  bool running;  // the hook is inside a dialog's handling of a message
};

DialogHookState& HookState() {
  static DialogHookState state{};
  return state;
}

bool IsDialogKeyMessage(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return true;
    default:
      return false;
  }
}

LRESULT HookProcedure(int code, WPARAM wparam, LPARAM lparam) {
  DialogHookState& state = HookState();
  auto* msg = reinterpret_cast<MSG*>(lparam);
  // A peek that leaves the message in the queue will see it again when it is taken.
  if (code < 0 || state.running || msg == nullptr || wparam != PM_REMOVE || !IsDialogKeyMessage(msg->message)) {
    return CallNextHookEx(state.hook, code, wparam, lparam);
  }
  state.running = true;
  for (HWND dialog : state.dialogs) {
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, msg)) {
      msg->message = WM_NULL;  // the host's loop does nothing with a key the dialog took
      break;
    }
  }
  state.running = false;
  return CallNextHookEx(state.hook, code, wparam, lparam);
}

}  // namespace

HWND GetModelessDialog(ModelessDialog kind) { return HookState().dialogs[static_cast<int>(kind)]; }

void SetModelessDialog(ModelessDialog kind, HWND dialog) { HookState().dialogs[static_cast<int>(kind)] = dialog; }

void InstallDialogHook(HWND window) {
  DialogHookState& state = HookState();
  if (state.hook != nullptr) return;
  state.hook = SetWindowsHookExW(WH_GETMESSAGE, &QD_KBHookFunc, nullptr, GetWindowThreadProcessId(window, nullptr));
}

void RemoveDialogHook() {
  DialogHookState& state = HookState();
  if (state.hook == nullptr) return;
  for (HWND dialog : state.dialogs) {
    if (dialog != nullptr && IsWindow(dialog)) return;
  }
  (void)UnhookWindowsHookEx(state.hook);
  state.hook = nullptr;
}

bool IsDialogHookInstalled() { return HookState().hook != nullptr; }

}  // namespace qd

QD_EXPORT LRESULT QD_KBHookFunc(int code, WPARAM wparam, LPARAM lparam) {
  try {
    return qd::HookProcedure(code, wparam, lparam);
  } catch (...) {
    return 0;  // nothing may cross into the host's message loop
  }
}
