// A focused editor window with footnote helpers: inserting, the reference and text ranges,
// the footnote text window and its document, ids by number.
#pragma once

#include <string>
#include <utility>

#include "edit/typing_fixture.h"
#include "fields/range_field_list.h"
#include "qd34.h"

namespace qdtest {

// Wraps the footnote messages so that tests can work with footnote numbers, character ranges and
// strings. Ranges come back as start and excluded end, with {-1, -1} when the message reports
// failure. The footnote texts live in a separate window, which is reached through the editor
// instance and read like any other document.
class FootnoteTest : public TypingTest {
 protected:
  LRESULT InsertNote(const WCHAR* text) { return Send(QDM_INSERTFOOTNOTE, 0, reinterpret_cast<LPARAM>(text)); }
  std::pair<int32_t, int32_t> Reference(int n) {
    INT range[2] = {-1, -1};
    if (Send(QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(range)) == 0) return {-1, -1};
    return {range[0], range[1]};
  }
  std::u16string ReferenceText(int n) {
    const auto [s, e] = Reference(n);
    // A missing footnote gives "?" instead of passing -1 to substr as a huge position.
    if (s < 0) return u"?";
    return Document().substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
  }
  std::pair<int32_t, int32_t> TextRange(int n) {
    INT range[2] = {-1, -1};
    if (Send(QDM_GETFOOTNOTETEXTRANGE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(range)) == 0) {
      return {-1, -1};
    }
    return {range[0], range[1]};
  }
  HWND TextWindow() {
    HWND w = nullptr;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      if (instance->range_fields[6] != nullptr) w = instance->range_fields[6]->text_window;
    });
    return w;
  }
  std::u16string Texts() {
    HWND w = TextWindow();
    // The marker keeps a missing text window apart from one whose document is empty.
    return w != nullptr ? DocumentOf(w) : u"<none>";
  }
  int Count() { return static_cast<int>(Send(QDM_GETRANGEFIELDCOUNT, QDRF_FOOTNOTE)); }
  uint16_t IdOf(int n) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = QDRF_FOOTNOTE;
    info.index = static_cast<DWORD>(n);
    info.request_flags = 4;
    // Failure gives id 0, so callers can tell it from the ids the tests expect.
    if (Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) != 1) return 0;
    return info.id;
  }
};

}  // namespace qdtest
