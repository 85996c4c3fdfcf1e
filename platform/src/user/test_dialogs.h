// The test interface's hold on dialogs and messages: the script a modal loop runs when it
// starts, and the spy that sees every message a window procedure receives.
#pragma once

#include <atomic>

#include "qdwin/test_user.h"

namespace qdwin::user {

// The spy, if any (every delivery asks, so it is read inline).
extern constinit std::atomic<QD_MESSAGE_SPY> message_spy;

// Runs the installed script on the dialog; false when there is none.
bool RunDialogScript(HWND dialog);
// Tells the spy about a message about to reach a window procedure.
void CallMessageSpy(QD_MESSAGE_SPY spy, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Tells the spy, if any, about a message about to reach a window procedure.
inline void SpyOnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  QD_MESSAGE_SPY spy = message_spy.load(std::memory_order_relaxed);
  if (spy != nullptr) [[unlikely]] CallMessageSpy(spy, hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
