// One focused editor window whose document text is read back exactly (the characters of every
// block, paragraph marks as 10), with helpers to set the text and the selection and to type.
#pragma once

#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/test.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {

// Gives typing tests a focused editor and lets them compare the whole document as one string after
// each step. Text, selection and typing go in through window messages, as a host would send them,
// while the document, block starts and block count are read straight from the instance's block
// list. The keyboard state is cleared before and after each test, so a modifier key left down
// cannot change how typed characters are handled.
class TypingTest : public OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    SetFocus(editor_);
    QdTestResetMessageBoxes();
    BYTE keys[256] = {};
    SetKeyboardState(keys);
  }
  void TearDown() override {
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    OneEditorTest::TearDown();
  }

  void SetText(const std::u16string& text) {
    // A failed assertion here leaves only this helper, and the calling test runs on.
    ASSERT_NE(0, Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
  }
  void Select(int32_t caret, int32_t anchor) {
    INT pair[2] = {caret, anchor};
    (void)Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
  void PlaceCaret(int32_t position) { Select(position, position); }
  int32_t Caret() {
    // Preset to -1, which is no valid position, so a message that fills in nothing shows up in the
    // comparison.
    INT pair[2] = {-1, -1};
    (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
    return pair[0];
  }
  LRESULT Type(const std::u16string& text, WPARAM modifiers = 0) {
    return Send(QDM_TYPETEXT, modifiers, reinterpret_cast<LPARAM>(text.c_str()));
  }
  std::u16string Document() { return DocumentOf(editor_); }
  static std::u16string DocumentOf(HWND window) {
    std::u16string text;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        text.append(b->chars(), b->length);
      }
    });
    return text;
  }
  // The document positions where the blocks start.
  std::vector<int32_t> BlockStarts() {
    std::vector<int32_t> starts;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      int32_t at = 0;
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        starts.push_back(at);
        // A block starts where the lengths before it add up to: lengths 5, 5 and 9 give 0, 5 and
        // 10.
        at += b->length;
      }
    });
    return starts;
  }
  int Blocks() {
    int n = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { n = instance->block_count; });
    return n;
  }
  void ExpectWholeDocument() {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const char* why = "";
      EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    });
  }
  static UINT Beeps() { return QdTestBeepCount(); }
  static int Notices(UINT code) { return Log().Count(WM_NOTIFY, code); }
};

}  // namespace qdtest
