// Editor windows with the clipboard emptied around each test and the fake RTF and HTML filter
// modules held loaded, so a test can set what they answer (0 data, 1 no data, 2 an error).
// The fakes live in a folder of their own (the real RTF module, which only hashes passwords,
// sits beside the component); sibling modules are looked for there while a test runs.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "qdwin/test.h"

namespace qdtest {

class ExchangeTest : public TypingTest {
 public:
  static HGLOBAL Block(const void* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = GlobalLock(block);
    std::memcpy(p, data, size);
    GlobalUnlock(block);
    return block;
  }

 protected:
  using ModeProc = void (*)(int);
  using CallsProc = int (*)();

  void SetUp() override {
    QdTestResetClipboard();
    TypingTest::SetUp();
    rtf_ = LoadLibraryW(u"filters/qd34_rtf.dll");
    html_ = LoadLibraryW(u"filters/qd34_htm.dll");
    ASSERT_NE(rtf_, nullptr);
    ASSERT_NE(html_, nullptr);
    set_sibling_folder_ = Export<SetSiblingFolderProc>("QDTestSetSiblingFolderModule");
    ASSERT_NE(set_sibling_folder_, nullptr);
    set_sibling_folder_(rtf_);
    SetFilterMode(rtf_, 0);
    SetFilterMode(html_, 0);
  }
  void TearDown() override {
    // Before the component goes: the setter lives in it.
    if (set_sibling_folder_ != nullptr) set_sibling_folder_(nullptr);
    TypingTest::TearDown();
    QdTestResetClipboard();
    if (rtf_ != nullptr) FreeLibrary(rtf_);
    if (html_ != nullptr) FreeLibrary(html_);
  }

  static void SetFilterMode(HMODULE module, int mode) {
    auto set = reinterpret_cast<ModeProc>(GetProcAddress(module, "FakeFilterSetMode"));
    ASSERT_NE(set, nullptr);
    set(mode);
  }
  int RtfCalls() {
    auto calls = reinterpret_cast<CallsProc>(GetProcAddress(rtf_, "FakeFilterCalls"));
    return calls != nullptr ? calls() : -1;
  }

  static UINT Format(const char16_t* name) { return RegisterClipboardFormatW(name); }
  static UINT NativeFormat() { return Format(u"QD32 Format"); }
  static UINT RtfFormat() { return Format(u"Rich Text Format"); }

  static std::vector<uint8_t> Bytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (block == nullptr) return bytes;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    bytes.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
  }
  // The bytes the clipboard holds for a format (rendered on request); empty for none.
  static std::vector<uint8_t> ClipboardBytes(UINT format) {
    std::vector<uint8_t> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    bytes = Bytes(GetClipboardData(format));
    CloseClipboard();
    return bytes;
  }
  // A whole document's native image made in a scratch window.
  std::vector<uint8_t> NativeImageOf(const std::u16string& text) {
    HWND scratch = Create(nullptr, RECT{10, 320, 410, 420}, 9);
    EXPECT_NE(scratch, nullptr);
    SendMessageW(scratch, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(scratch, QDM_SAVENATIVE, 0, 0));
    std::vector<uint8_t> bytes = Bytes(block);
    if (block != nullptr) GlobalFree(block);
    DestroyWindow(scratch);
    return bytes;
  }
  // Puts each {format, bytes} on the system clipboard, owned by the host window.
  void PutOnClipboard(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& items) {
    ASSERT_TRUE(OpenClipboard(parent_));
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [format, bytes] : items) ASSERT_NE(SetClipboardData(format, Block(bytes.data(), bytes.size())), nullptr);
    CloseClipboard();
  }

 public:
  static std::vector<uint8_t> WideBytes(const std::u16string& text, bool terminated = true) {
    std::vector<uint8_t> bytes((text.size() + (terminated ? 1 : 0)) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
  }

 protected:
  HMODULE rtf_ = nullptr;
  HMODULE html_ = nullptr;
  using SetSiblingFolderProc = void (*)(HINSTANCE);
  SetSiblingFolderProc set_sibling_folder_ = nullptr;
};

}  // namespace qdtest
