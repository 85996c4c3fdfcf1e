// The dialog script and the message spy: process-wide, set by tests from one thread.
#include "user/test_dialogs.h"

#include <atomic>

namespace qdwin::user {
namespace {

// Holds callbacks and their context pointers in atomics; setters replace them and the two call
// functions load them at each use.
struct Hooks {
  std::atomic<QD_DIALOG_SCRIPT> script{nullptr};
  std::atomic<void*> script_context{nullptr};
  std::atomic<void*> spy_context{nullptr};
};

Hooks& TestHooks() {
  static Hooks hooks;
  return hooks;
}

}  // namespace

constinit std::atomic<QD_MESSAGE_SPY> message_spy{nullptr};

// False tells the caller that no script is set and none was run.
bool RunDialogScript(HWND dialog) {
  QD_DIALOG_SCRIPT script = TestHooks().script.load();
  if (script == nullptr) return false;
  script(dialog, TestHooks().script_context.load());
  return true;
}

// The caller passes the spy it has loaded, which must not be null.
void CallMessageSpy(QD_MESSAGE_SPY spy, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  spy(hwnd, message, wparam, lparam, TestHooks().spy_context.load());
}

}  // namespace qdwin::user

QDWIN_API void QdTestSetDialogScript(QD_DIALOG_SCRIPT script, void* context) {
  // Context goes first, so a reader that finds the new script finds its context too.
  qdwin::user::TestHooks().script_context = context;
  qdwin::user::TestHooks().script = script;
}

QDWIN_API void QdTestSetMessageSpy(QD_MESSAGE_SPY spy, void* context) {
  qdwin::user::TestHooks().spy_context = context;
  qdwin::user::message_spy = spy;
}
