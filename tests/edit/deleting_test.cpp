// Deleting: WM_CLEAR (the Delete key), selections over several text blocks, and Backspace at
// the edges of blocks.
#include <gtest/gtest.h>

#include <string>

#include "typing_fixture.h"

namespace {

class DeletingTest : public qdtest::TypingTest {
 protected:
  // A window that scrolls keeps every block in the main text: a fixed one that cuts the text
  // keeps the selection out of what does not fit.
  void SetUp() override {
    TypingTest::SetUp();
    ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));
  }
  LRESULT Clear() { return Send(WM_CLEAR, 1, 0); }
  // Paragraphs of 99 letters and a mark, enough of them for `blocks` text blocks.
  std::u16string LongText(int paragraphs) {
    std::u16string text;
    for (int p = 0; p < paragraphs; ++p) {
      text.append(99, static_cast<char16_t>(u'a' + p % 26));
      text += u'\n';
    }
    return text;
  }
};

TEST_F(DeletingTest, DeleteRemovesTheCharacterAfterTheCaret) {
  SetText(u"abc");
  PlaceCaret(1);
  EXPECT_EQ(2, Clear());
  EXPECT_EQ(u"ac", Document());
  EXPECT_EQ(1, Caret());
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
  PlaceCaret(2);
  EXPECT_EQ(0, Clear()) << "nothing after the end of the document";
  EXPECT_EQ(u"ac", Document());
}

TEST_F(DeletingTest, DeleteKeyClearsTheSelection) {
  SetText(u"abcdef");
  Select(1, 4);
  (void)Send(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(u"aef", Document());
  EXPECT_EQ(1, Caret());
  ExpectWholeDocument();
}

TEST_F(DeletingTest, ASelectionOverFourBlocksLeavesOneBlock) {
  const std::u16string text = LongText(700);
  SetText(text);
  const std::vector<int32_t> starts = BlockStarts();
  ASSERT_GE(starts.size(), 4u);
  const int blocks = Blocks();
  const int32_t from = starts[0] + 50;
  const int32_t to = starts[3] + 50;
  Select(to, from);
  EXPECT_EQ(2, Clear());
  EXPECT_EQ(text.substr(0, static_cast<size_t>(from)) + text.substr(static_cast<size_t>(to)), Document());
  EXPECT_EQ(blocks - 3, Blocks()) << "the blocks in between are freed and the ends merged";
  EXPECT_EQ(from, Caret());
  ExpectWholeDocument();
}

TEST_F(DeletingTest, DeleteBeforeABlocksLastCharacterMergesTheNextBlock) {
  const std::u16string text = LongText(300);
  SetText(text);
  const std::vector<int32_t> starts = BlockStarts();
  ASSERT_GE(starts.size(), 2u);
  const int blocks = Blocks();
  PlaceCaret(starts[1] - 1);  // before the first block's closing mark
  EXPECT_EQ(2, Clear());
  EXPECT_EQ(text.substr(0, static_cast<size_t>(starts[1] - 1)) + text.substr(static_cast<size_t>(starts[1])), Document());
  EXPECT_EQ(blocks - 1, Blocks());
  ExpectWholeDocument();
}

TEST_F(DeletingTest, BackspaceAtTheStartOfALaterBlockBeeps) {
  const std::u16string text = LongText(300);
  SetText(text);
  const std::vector<int32_t> starts = BlockStarts();
  ASSERT_GE(starts.size(), 2u);
  PlaceCaret(starts[1]);
  EXPECT_EQ(1, Type(u"\b"));
  EXPECT_EQ(text, Document());
  EXPECT_EQ(1u, Beeps());
}

TEST_F(DeletingTest, KeepSelectionBitInsertsAtTheCaretAndKeepsTheText) {
  SetText(u"abcdef");
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->style_options |= 0x2; });
  Select(4, 1);
  EXPECT_EQ(2, Type(u"x"));
  EXPECT_EQ(u"abcdxef", Document());
}

TEST_F(DeletingTest, ReadOnlyControlsRefuseTheClear) {
  SetText(u"abc");
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  PlaceCaret(0);
  EXPECT_EQ(0, Clear());
  EXPECT_EQ(u"abc", Document());
}

// A field whose runs say it may not be deleted keeps its characters under Backspace and Delete.
TEST_F(DeletingTest, FieldsThatMayNotBeDeletedStay) {
  SetText(u"abc");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    qd::CharRun& run = instance->first_block->Run(1);
    run.field_id = 5;
    run.field_flags = 0x2;
    instance->field_count = 1;
  });
  PlaceCaret(2);
  EXPECT_EQ(1, Type(u"\b"));
  EXPECT_EQ(0, Clear());
  EXPECT_EQ(u"abc", Document());
  EXPECT_EQ(2u, Beeps());
}

}  // namespace
