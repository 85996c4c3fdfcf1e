// Editor windows with embedded objects, driven as a host drives them: insertion requests,
// pictures written as PNG files for the image control stand-in, and a recording host for the
// owner messages of host-drawn objects.
#pragma once

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "qd34.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace objects_test {

struct OwnerMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// What the host's owner callback received, and what it answers QDN_OBJECTDESTROYED with.
struct OwnerLog {
  std::vector<OwnerMessage> messages;
  LRESULT destroyed_answer = 0;
  int Count(UINT message) const {
    int n = 0;
    for (const OwnerMessage& m : messages) n += m.message == message;
    return n;
  }
};

using qdtest::Log;

inline OwnerLog& Owner() {
  static OwnerLog log;
  return log;
}

inline LRESULT RecordingOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  Owner().messages.push_back({message, wparam, lparam});
  return message == QDN_OBJECTDESTROYED ? Owner().destroyed_answer : 0;
}

// A request for an object of w x h twips at (x, y), everything else at its plain value.
inline ObjectInsertRequest Request(uint16_t mode, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags = 0) {
  ObjectInsertRequest r{};
  r.version = 3405;
  r.insertion_mode = mode;
  r.text_position = -1;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  r.horizontal_scale = r.vertical_scale = 100;
  r.flags = flags;
  return r;
}

// Writes a w x h opaque PNG; the path, empty on failure.
inline std::string WritePng(const std::string& name, int w, int h) {
  // One file a process: the tests run side by side.
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0x80);
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) return {};
  return path;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Keeps the component mapped for the whole run: LeakSanitizer's exit scan can trip over the
// thread-local ranges of a library unloaded earlier in the process.
inline const bool kComponentPinned = LoadLibraryW(u"qd34.dll") != nullptr;

class ObjectsTest : public qdtest::OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    Owner() = OwnerLog{};
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordingOwner));
  }
  void TearDown() override {
    OneEditorTest::TearDown();
    Owner() = OwnerLog{};
  }

  LRESULT Insert(uintptr_t kind, const ObjectInsertRequest& request, HWND editor = nullptr) {
    return SendMessageW(editor ? editor : editor_, QDM_INSERTOBJECTEX, kind, reinterpret_cast<LPARAM>(&request));
  }
  LRESULT InsertPng(int w, int h, const std::string& name = "objects_test.png") {
    const std::u16string path = Wide(WritePng(name, w, h));
    return Send(QDM_INSERTIMAGE, 0, reinterpret_cast<LPARAM>(path.c_str()));
  }
  void Type(const char16_t* text, HWND editor = nullptr) {
    SendMessageW(editor ? editor : editor_, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  // The document's characters as stored, object characters (1) included.
  std::u16string RawText(HWND editor = nullptr) {
    std::u16string text;
    WithInstance(editor ? editor : editor_, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) text.append(b->chars(), b->length);
    });
    return text;
  }
  void Select(int caret, int anchor) {
    int pair[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
  LRESULT Length() { return Send(QDM_GETDOCUMENTLENGTH, 0); }
  // Selects the object by a click on its window.
  void SelectObjectById(uint16_t id) {
    HWND w = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
    ASSERT_NE(w, nullptr);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Send(WM_NULL, 0, 0);
    ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), id);
  }
  RECT StoredRect(uint16_t id) {
    RECT rects[3] = {};
    EXPECT_EQ(Send(QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
    return rects[2];
  }
  // The document y of the baseline of the first block's line.
  int32_t Baseline(int line) {
    int32_t y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::LineEntry& l = instance->first_block->Line(static_cast<uint32_t>(line));
      y = qd::BlockTop(instance, instance->first_block) + l.top + l.text_top + l.ascent;
    });
    return y;
  }
  int CountChildren(HWND window) {
    int n = 0;
    for (HWND c = GetWindow(window, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  // The document as QDM_SAVE writes it for a file (sections, headers and footers included).
  std::vector<uint8_t> Save(HWND window) {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 10;
    EXPECT_EQ(SendMessageW(window, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    if (block == nullptr) return {};
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(at, at + request.size);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  LRESULT Load(HWND window, const std::vector<uint8_t>& image) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 10;
    request.memory = reinterpret_cast<ULONGLONG>(block);
    const LRESULT result = SendMessageW(window, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
    GlobalFree(block);
    return result;
  }
  static DWORD Public(uint16_t code) { return QDERR_PUBLIC(code); }
};

}  // namespace objects_test
