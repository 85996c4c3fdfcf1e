// A test window, a zero-filled instance in global memory and a printer profile, for the
// formatting-device tests that run without editor windows.
#pragma once

#include <gtest/gtest.h>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/notifications.h"
#include "layout/formatting_ic_cache.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"

namespace layout_test {

// "Office Laser" is the default printer, "Draft Printer" a further one.
inline constexpr char16_t kPrinterProfile[] =
    u"[windows]\ndevice=Office Laser,winspool,LPT1:\n[devices]\nDraft Printer=winspool,LPT2:\n";

inline LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// SetUp and TearDown mirror each other so that no profile, shared DC, pending error or window
// class passes from one test to the next. The instance is not attached to the window, so tests
// hand it to the functions under test themselves.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QdTestResetProfile();
    QdTestLoadProfileText(kPrinterProfile);
    qd::DeleteSharedDC();
    qd::TakePendingError();
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = PlainProc;
    window_class.lpszClassName = u"DeviceTestWindow";
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, u"DeviceTestWindow", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // No constructor runs on this memory: a field is zero unless it is set below or by the test.
    // The lock is held until TearDown, which keeps instance_ valid throughout.
    memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(qd::CEditorInstance));
    instance_ = static_cast<qd::CEditorInstance*>(GlobalLock(memory_));
    ASSERT_NE(instance_, nullptr);
    instance_->zoom = 100;
    instance_->formatting_device = 2;
  }
  void TearDown() override {
    // googletest runs TearDown even after a failed assertion in SetUp, hence the null checks. The
    // queue is cleared while the instance is still locked.
    if (instance_) {
      qd::ClearNotificationQueue(&instance_->notifications);
      GlobalUnlock(memory_);
      GlobalFree(memory_);
    }
    if (window_) DestroyWindow(window_);
    // A class can be unregistered only once its windows are gone, so this follows DestroyWindow.
    UnregisterClassW(u"DeviceTestWindow", nullptr);
    qd::DeleteSharedDC();
    qd::TakePendingError();
    QdTestResetProfile();
  }

  bool Queued(uint16_t code) const {
    for (uint16_t i = 0; i < instance_->notifications.count; ++i) {
      if (instance_->notifications.entries[i].code == code) return true;
    }
    return false;
  }

  HWND window_ = nullptr;
  HGLOBAL memory_ = nullptr;
  qd::CEditorInstance* instance_ = nullptr;
};

}  // namespace layout_test
