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
#include "support/editor_fixture.h"

namespace dialogtest {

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

// A classic template with DS_SETFONT (8 point "Segoe UI") from a few items.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, short cx, short cy, const std::u16string& title = u"") {
    Dword(style | DS_SETFONT);
    Dword(0);
    count_at_ = bytes_.size();
    Word(0);
    for (short v : {short(0), short(0), cx, cy}) Word(static_cast<WORD>(v));
    Word(0);
    Word(0);
    Text(title);
    Word(8);
    Text(u"Segoe UI");
  }
  TemplateBuilder& Item(WORD id, const std::u16string& cls, DWORD style, short x, short y, short cx, short cy,
                        const std::u16string& text = u"") {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Word(id);
    Text(cls);
    Text(text);
    Word(0);
    ++count_;
    bytes_[count_at_] = static_cast<uint8_t>(count_);
    return *this;
  }
  const DLGTEMPLATE* Get() {
    data_.assign((bytes_.size() + 3) / 4, 0);
    std::memcpy(data_.data(), bytes_.data(), bytes_.size());
    return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
  }

 private:
  void Word(WORD w) {
    bytes_.push_back(static_cast<uint8_t>(w));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> data_;
  size_t count_at_ = 0;
  int count_ = 0;
};

inline std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

}  // namespace dialogtest
