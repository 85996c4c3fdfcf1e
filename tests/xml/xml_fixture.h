// A window with the fixture XML document loaded through QDM_LOAD format 12: doc (title,
// para+, note?) with the texts T, AB, C and N.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "edit/selection_positions.h"
#include "layout/caret_notifications.h"
#include "support/editor_fixture.h"

namespace qdtest {

inline constexpr const char* kXmlDoc =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE doc [\n"
    "<!ELEMENT doc (title, para+, note?)>\n"
    "<!ELEMENT title (#PCDATA)>\n"
    "<!ELEMENT para (#PCDATA)>\n"
    "<!ELEMENT note (#PCDATA)>\n"
    "]>\n"
    "<doc>\n  <title>T</title>\n  <para>AB</para>\n  <para>C</para>\n  <note>N</note>\n</doc>\n";

// The public form of an error code as QDGetErrorCode answers it.
constexpr DWORD PublicError(uint16_t code) {
  return static_cast<DWORD>((code & 0x3F) | (((code >> 6) & 0x3F) << 8) | (1u << 16) | (((code >> 12) & 0xF) << 24));
}

class XmlEditorTest : public OneEditorTest {
 protected:
  // QDM_LOAD of the XML text; with settings XML editing binds the window.
  LRESULT LoadXml(const std::string& xml, bool with_settings = true) {
    source_ = xml;
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 12;
    request.memory = reinterpret_cast<ULONGLONG>(source_.c_str());
    uint8_t settings[514] = {};
    const uint16_t version = 1800;
    std::memcpy(settings, &version, 2);
    if (with_settings) request.settings = reinterpret_cast<ULONGLONG>(settings);
    const LRESULT answer = SendMessageW(editor_, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
    QdTestPump();
    return answer;
  }
  // QDM_SAVE format 12 into memory: the serialised DOM.
  std::string SaveXml() {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 12;
    if (SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) != 1) return "<failed>";
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    std::string bytes(static_cast<const char*>(GlobalLock(block)), static_cast<size_t>(request.size));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  // The native image of the document, for byte comparisons.
  std::string SaveNative() {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 10;
    if (SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) != 1) return "<failed>";
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    std::string bytes(static_cast<const char*>(GlobalLock(block)), static_cast<size_t>(request.size));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  LRESULT Xml(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    const LRESULT answer = SendMessageW(editor_, message, wparam, lparam);
    QdTestPump();
    return answer;
  }
  static QDXMLELEMENTREQUEST Request(const char16_t* name, DWORD number = 0, const char16_t* parent = nullptr,
                                     DWORD parent_number = 0, SHORT placement = 0, DWORD flags = 0) {
    QDXMLELEMENTREQUEST r{};
    r.size = 32;
    r.placement = placement;
    r.number = number;
    r.name = name;
    r.parent_name = parent;
    r.parent_number = parent_number;
    r.flags = flags;
    return r;
  }
  std::u16string ElementText(const char16_t* name, DWORD number) {
    QDXMLELEMENTREQUEST r = Request(name, number);
    auto text = reinterpret_cast<BSTR>(Xml(QDM_XMLGETELEMENTTEXT, 0, reinterpret_cast<LPARAM>(&r)));
    std::u16string result = text != nullptr ? std::u16string(text, SysStringLen(text)) : u"<null>";
    SysFreeString(text);
    return result;
  }
  // The text with paragraph marks as 10 (WM_GETTEXT gives 13 10).
  std::u16string Plain() const {
    std::u16string text = Text(editor_);
    std::u16string out;
    for (char16_t c : text) {
      if (c != u'\r') out.push_back(c);
    }
    return out;
  }
  // The paragraphs' style names, one per paragraph, joined by commas.
  std::u16string ParagraphStyles() {
    std::u16string out;
    const std::u16string plain = Plain();
    const size_t paragraphs = static_cast<size_t>(std::count(plain.begin(), plain.end(), u'\n')) + 1;
    for (size_t n = 1; n <= paragraphs; ++n) {
      auto name = reinterpret_cast<BSTR>(SendMessageW(editor_, QDM_GETPARASTYLENAME, n, 0));
      if (n > 1) out += u",";
      out += name != nullptr ? std::u16string(name, SysStringLen(name)) : u"<null>";
      SysFreeString(name);
    }
    return out;
  }
  int Notified(UINT code) const { return Log().Count(WM_NOTIFY, code); }
  // The host's own selection messages are refused in XML mode; the tests place it directly.
  void Select(int32_t caret, int32_t anchor) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      (void)qd::SetSelectionRange(editor_, instance, caret, anchor);
      qd::QueueCaretNotifications(instance, caret < anchor);
    });
    QdTestPump();
  }
  void Type(const char16_t* text, WPARAM modifiers = 0) {
    SendMessageW(editor_, QDM_TYPETEXT, modifiers, reinterpret_cast<LPARAM>(text));
    QdTestPump();
  }

  std::string source_;
};

}  // namespace qdtest
