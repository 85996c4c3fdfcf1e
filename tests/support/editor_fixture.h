// Editor windows driven as a host drives them: the component is loaded through LoadLibraryW,
// windows are made with its exported CreateWrenfoldW (or by the class name "QD34") under a
// host parent window that records every WM_NOTIFY and WM_COMMAND it receives.
//
// A few tests look into a window's CEditorInstance to set up states that no message can
// make yet; WithInstance locks the instance block of the loaded module for that.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "support/component_fixture.h"

namespace qdtest {

struct HostEvent {
  UINT message;  // WM_NOTIFY or WM_COMMAND
  UINT code;     // WM_NOTIFY: the record's code; WM_COMMAND: the high word of wParam
  WPARAM wparam;
  LPARAM lparam;
  NotificationRecord record;  // WM_NOTIFY only
};

// What the host parent window received; `on_notify` may react to a WM_NOTIFY.
struct HostLog {
  std::vector<HostEvent> events;
  std::function<LRESULT(const NotificationRecord&)> on_notify;

  int Count(UINT message, UINT code) const {
    int n = 0;
    for (const HostEvent& e : events) n += e.message == message && e.code == code ? 1 : 0;
    return n;
  }
};

inline HostLog& Log() {
  static HostLog log;
  return log;
}

inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* record = reinterpret_cast<const NotificationRecord*>(lparam);
    Log().events.push_back({message, record->code, wparam, lparam, *record});
    return Log().on_notify ? Log().on_notify(*record) : 0;
  }
  if (message == WM_COMMAND) {
    Log().events.push_back({message, static_cast<UINT>((wparam >> 16) & 0xFFFF), wparam, lparam, {}});
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

using CreateWrenfoldProc = HWND (*)(HWND, UINT, const RECT*, const void*);
using ErrorCodeProc = DWORD (*)();
using CountProc = UINT (*)();

class EditorTest : public ComponentTest {
 public:
  // Runs f on the window's locked instance (the loaded module's record).
  static void WithInstance(HWND window, const std::function<void(qd::CEditorInstance*)>& f) {
    auto handle = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window, 0));
    ASSERT_NE(handle, nullptr);
    auto* instance = static_cast<qd::CEditorInstance*>(GlobalLock(handle));
    ASSERT_NE(instance, nullptr);
    f(instance);
    GlobalUnlock(handle);
  }

 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    create_ = Export<CreateWrenfoldProc>("CreateWrenfoldW");
    error_ = Export<ErrorCodeProc>("QDGetErrorCode");
    count_ = Export<CountProc>("QDTestCountEditorWindows");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(error_, nullptr);
    ASSERT_NE(count_, nullptr);
    WNDCLASSEXW host = {};
    host.cbSize = sizeof(host);
    host.lpfnWndProc = HostProc;
    host.lpszClassName = u"QdTestHost";
    RegisterClassExW(&host);
    parent_ = CreateWindowExW(0, u"QdTestHost", u"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    Log() = HostLog{};
    (void)error_();
  }

  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    QdTestPump();
    UnregisterClassW(u"QdTestHost", nullptr);
    Log() = HostLog{};
    ComponentTest::TearDown();
  }

  HWND Create(const void* source_or_font = nullptr, RECT rect = {10, 10, 410, 310}, UINT id = 7) {
    return create_(parent_, id, &rect, source_or_font);
  }
  DWORD TakeError() { return error_(); }
  UINT EditorWindows() { return count_(); }

  static std::u16string Text(HWND window) {
    const auto length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
  }

  CreateWrenfoldProc create_ = nullptr;
  ErrorCodeProc error_ = nullptr;
  CountProc count_ = nullptr;
  HWND parent_ = nullptr;
};

// One editor window under the host parent for the whole test, destroyed after it.
class OneEditorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    editor_ = Create();
    ASSERT_NE(editor_, nullptr);
  }
  void TearDown() override {
    if (editor_ != nullptr) DestroyWindow(editor_);
    EditorTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam = 0) { return SendMessageW(editor_, message, wparam, lparam); }

  HWND editor_ = nullptr;
};

}  // namespace qdtest
