// A bulk insert leaves its blocks without spare room, and the document's memory count adds
// up to its blocks' storage.
#include <gtest/gtest.h>

#include <string>

#include "qd34.h"

#include "store/document_memory.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace {

// Sets a long text into a window with WM_SETTEXT, then walks the instance's block list to compare
// what the arrays hold with what is allocated for them. The first test expects the two to be equal
// and the memory totals to agree with the text. The second types into the first block afterwards,
// so that its full array has to grow, and checks both the characters and the room the growth left.
class PlainTextInsertTest : public qdtest::EditorTest {};

// A word with its letter and space is 6 characters, so a paragraph is 60 * 6 + 1 = 361 and the
// whole text 120 * 361 = 43320.
std::u16string LongText() {
  std::u16string text;
  for (int paragraph = 0; paragraph < 120; ++paragraph) {
    for (int word = 0; word < 60; ++word) text += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + word % 26)) + u' ';
    text += u'\n';
  }
  return text;
}

TEST_F(PlainTextInsertTest, BulkTextLeavesNoSpareRoomInItsBlocks) {
  HWND window = Create();
  const std::u16string text = LongText();
  ASSERT_NE(0, SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
  ASSERT_EQ(static_cast<LRESULT>(text.size()), SendMessageW(window, QDM_GETDOCUMENTLENGTH, 0, 0));
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    int blocks = 0;
    for (const qd::CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
      ++blocks;
      EXPECT_EQ(block->text.count, block->text.capacity);
      EXPECT_EQ(block->runs.count, block->runs.capacity);
      EXPECT_EQ(block->paragraphs.count, block->paragraphs.capacity);
    }
    EXPECT_GT(blocks, 1);  // the text was split on the way in: the trim reached every block
    const qd::DocumentMemory memory = qd::MeasureDocumentMemory(instance);
    EXPECT_EQ(text.size(), memory.characters);
    // UTF-16 takes two bytes a character, so the 43320 characters need at least 86640.
    EXPECT_GE(memory.text, 2 * memory.characters);
    EXPECT_EQ(memory.Total(), memory.blocks + memory.text + memory.runs + memory.paragraphs + memory.lines + memory.other);
  });
}

// Typing after the trim grows the block again and the text stays right.
TEST_F(PlainTextInsertTest, TypingAfterABulkInsertStillGrowsTheBlock) {
  using TypeTextProc = int (*)(HWND, const WCHAR*, int);
  const auto type_text = Export<TypeTextProc>("QDTestTypeText");
  ASSERT_NE(nullptr, type_text);
  HWND window = Create();
  const std::u16string text = LongText();
  ASSERT_NE(0, SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
  // Equal ends make a bare caret after "worda", well inside the first block, so typing has to push
  // existing text along.
  INT pair[2] = {5, 5};
  SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(1, type_text(window, u"z", 1));
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* first = instance->first_block;
    // The 60 characters are the 5 before the caret, the 40 typed and the next 15 of the old text.
    const std::u16string typed(first->chars(), first->chars() + 60);
    EXPECT_EQ(text.substr(0, 5) + std::u16string(40, u'z') + text.substr(5, 15), typed);
    EXPECT_GE(first->text.capacity, first->text.count);
    // Growth may leave about a quarter of the count spare: for 1000 characters the limit is 1251.
    EXPECT_LE(first->text.capacity, first->text.count + first->text.count / 4 + 1);
  });
}

}  // namespace
