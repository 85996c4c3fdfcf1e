// A recording window class for the USER tests: every message a test window receives is
// logged with its parameters, and a test can answer chosen messages itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"
#include "qdwin/test_user.h"
#include "qdwin/user.h"

namespace qdtest {

// Gives tests windows whose procedure writes incoming messages to one shared recorder, and a
// fixture that prepares and cleans up around each test. RecordingProc logs first, then calls the
// test's handler for that message or else DefWindowProcW, so nested messages appear after the one
// that caused them. The recorder is a static object because a window procedure receives no pointer
// to the test. Windows made with TopLevel and Child are remembered in created_; TearDown destroys
// the survivors and compares the window count with the one taken in SetUp.
struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// The log and the handlers live for one test; the fixture clears them.
struct Recorder {
  std::vector<Received> log;
  // One handler per message number, shared by the windows of the recording class. A handler meant
  // for one window has to compare the handle itself.
  std::map<UINT, Handler> handlers;
  // Turning this off stops only the logging; handlers still run.
  bool recording = true;

  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  // The messages (numbers only) a window received, in order, keeping only `wanted` when given.
  std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& wanted = {}) const {
    std::vector<UINT> out;
    for (const Received& r : log) {
      // A null handle matches messages of every window.
      if (hwnd && r.hwnd != hwnd) continue;
      if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), r.message) == wanted.end()) continue;
      out.push_back(r.message);
    }
    return out;
  }
  std::vector<Received> Of(UINT message) const {
    std::vector<Received> out;
    for (const Received& r : log) if (r.message == message) out.push_back(r);
    return out;
  }
};

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Recorder& recorder = Recorder::Get();
  if (recorder.recording) recorder.log.push_back(Received{hwnd, message, wparam, lparam});
  auto it = recorder.handlers.find(message);
  // A handler replaces the default processing, so one that still needs it must call DefWindowProcW
  // itself. It runs from its slot in the map and must not remove or replace its own entry
  // meanwhile.
  if (it != recorder.handlers.end()) return it->second(hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

inline constexpr const WCHAR* kTestClass = u"QdTestRecording";
inline constexpr const WCHAR* kPlainClass = u"QdTestPlain";  // DefWindowProcW, CS_DBLCLKS, 32 extra bytes

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Get() = Recorder{};
    QdTestUseManualClock(TRUE);
    QdTestResetInput();
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    // The extra-byte tests depend on this size: 16 bytes hold two pointer-sized values, at offsets
    // 0 and 8.
    wc.cbWndExtra = 16;
    wc.lpszClassName = kTestClass;
    ASSERT_NE(RegisterClassExW(&wc), 0);
    WNDCLASSEXW plain{sizeof(WNDCLASSEXW)};
    plain.style = CS_DBLCLKS;
    plain.lpfnWndProc = DefWindowProcW;
    plain.cbWndExtra = 32;
    plain.lpszClassName = kPlainClass;
    ASSERT_NE(RegisterClassExW(&plain), 0);
    base_windows_ = QdTestCountWindows();
  }
  void TearDown() override {
    Rec().handlers.clear();  // they capture the test's locals, which are gone by now
    for (HWND hwnd : created_) {
      // The check is needed because tests destroy windows themselves, and destroying a parent here
      // also takes its children, whose handles come later in the list.
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    QdTestPump();
    Recorder::Get() = Recorder{};
    EXPECT_EQ(QdTestCountWindows(), base_windows_) << "a test leaked windows";
    // Has to come after the windows are destroyed, since a class with living windows cannot be
    // unregistered.
    EXPECT_TRUE(UnregisterClassW(kTestClass, nullptr));
    EXPECT_TRUE(UnregisterClassW(kPlainClass, nullptr));
    ReleaseCapture();
    SetFocus(nullptr);
  }

  HWND TopLevel(int x = 100, int y = 100, int cx = 400, int cy = 300, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                const WCHAR* cls = kTestClass) {
    HWND hwnd = CreateWindowExW(0, cls, u"top", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
    // A refused creation is passed back as null and not asserted, because some tests expect
    // exactly that.
    if (hwnd) created_.push_back(hwnd);
    return hwnd;
  }
  HWND Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style = WS_CHILD | WS_VISIBLE,
             const WCHAR* cls = kTestClass, DWORD ex_style = 0) {
    // For a child window the menu argument carries the control id, widened to pointer size before
    // the cast.
    HWND hwnd = CreateWindowExW(ex_style, cls, u"child", style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (hwnd) created_.push_back(hwnd);
    return hwnd;
  }
  static void ClearLog() { Recorder::Get().log.clear(); }
  static Recorder& Rec() { return Recorder::Get(); }

  std::vector<HWND> created_;
  UINT base_windows_ = 0;
};

}  // namespace qdtest
