// An editor window of the component linked into the test (module start-up of the static
// copy, the class "QD34"), for the layout functions that read a real instance, its blocks
// and its fonts. The window is a visible popup at the desktop's origin, so what it draws
// can be read back from the desktop surface.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "qdwin/test_gdi.h"
#include "qdwin/windows.h"

namespace layout_test {

class EditorWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 300;

  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    DestroyCaret();
  }
  void TearDown() override {
    DestroyCaret();
    if (window_) DestroyWindow(window_);
    qd::ShutdownModule();
  }

  void SetText(const char16_t* text) { SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

  // Runs f on the window's locked instance.
  void WithInstance(const std::function<void(qd::CEditorInstance*)>& f) {
    qd::LockedInstance instance(window_);
    ASSERT_TRUE(instance);
    f(instance.get());
  }

  HWND window_ = nullptr;
};

}  // namespace layout_test
