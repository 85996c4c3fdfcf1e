// Shared pieces of the dialog tests: the component loaded as a host loads it (its resources
// serve the static copy too), a modal-dialog script that runs a lambda, a message spy, and
// a builder of small classic dialog templates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/module_state.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "support/dialog_template_builder.h"
#include "support/editor_fixture.h"

namespace dialogtest {

using qdtest::TemplateBuilder;

// The script every modal loop of the test runs.
inline std::function<void(HWND)>& Script() {
  static std::function<void(HWND)> script;
  return script;
}

inline void RunScript(HWND dialog, void*) {
  if (Script()) Script()(dialog);
}

struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

inline std::vector<SeenMessage>& Seen() {
  static std::vector<SeenMessage> seen;
  return seen;
}

inline void Spy(HWND window, UINT message, WPARAM wparam, LPARAM lparam, void*) {
  Seen().push_back({window, message, wparam, lparam});
}

inline int CountSeen(UINT message, HWND window = nullptr) {
  int n = 0;
  for (const SeenMessage& m : Seen()) n += m.message == message && (window == nullptr || m.window == window);
  return n;
}

// Editor windows of the loaded component, the static copy reading the same resources.
class DialogTest : public qdtest::OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    qd::SetModuleInstanceForTesting(component_);
    Script() = nullptr;
    QdTestSetDialogScript(RunScript, nullptr);
    Seen().clear();
  }
  void TearDown() override {
    QdTestSetMessageSpy(nullptr, nullptr);
    QdTestSetDialogScript(nullptr, nullptr);
    Script() = nullptr;
    qd::SetModuleInstanceForTesting(nullptr);
    OneEditorTest::TearDown();
  }
  static void StartSpy() {
    Seen().clear();
    QdTestSetMessageSpy(Spy, nullptr);
  }
  static void StopSpy() { QdTestSetMessageSpy(nullptr, nullptr); }
};

// A field of a packed record by value (a reference to it may be misaligned).
template <typename T>
T Held(T value) {
  return value;
}

inline std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace dialogtest
