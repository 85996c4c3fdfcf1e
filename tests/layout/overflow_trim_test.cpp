// TrimOverflowInput on its own: it deletes what the pending insertion put before the caret,
// moves caret and anchor back by exactly that, never before the start of the caret's block,
// and lays out again only after it deleted something.
#include <gtest/gtest.h>

#include <string>

#include "core/editor_instance.h"
#include "layout/editor_window_fixture.h"
#include "layout/layout_requests.h"
#include "layout/overflow_trim.h"
#include "qdwin/test_user.h"
#include "layout/line_entry.h"
#include "layout/reformat_driver.h"
#include "layout/units.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace {

using layout_test::EditorWindowTest;

class OverflowTrim : public EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    QdTestResetMessageBoxes();
  }
  // Caret and anchor at the offset of the first block with n characters pending.
  void Pending(uint16_t offset, int32_t n) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CaretPosition caret = instance->caret;
      caret.offset = offset;
      instance->caret = caret;
      qd::AnchorPosition anchor = instance->anchor;
      anchor.offset = offset;
      instance->anchor = anchor;
      instance->pending_insertion_length = n;
      instance->layout_request_bits = qd::kRequestPrintInColour;  // a pass would leave 0x8000
    });
  }
  void Trim(bool reformat) {
    WithInstance([&](qd::CEditorInstance* instance) { qd::TrimOverflowInput(window_, nullptr, instance, reformat); });
  }
  std::u16string BlockText() {
    std::u16string text;
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      text.assign(block->text.data(), block->text.data() + block->length);
    });
    return text;
  }
};

TEST_F(OverflowTrim, DeletesExactlyThePendingInsertionAndMovesBothEndsBack) {
  SetText(u"abcdef");
  Pending(4, 2);  // "cd" were just inserted before offset 4
  Trim(true);
  EXPECT_EQ(BlockText(), u"abef");
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(static_cast<int>(instance->caret.offset), 2);
    EXPECT_EQ(static_cast<int>(instance->anchor.offset), 2);
    EXPECT_EQ(instance->pending_insertion_length, 0);
    EXPECT_EQ(instance->layout_request_bits, qd::kLayoutRequestsAfterPass) << "laid out again";
  });
  EXPECT_EQ(QdTestBeepCount(), 1u);
}

TEST_F(OverflowTrim, NeverDeletesBeforeTheStartOfTheCaretsBlock) {
  SetText(u"abcdef");
  Pending(3, 50);
  Trim(true);
  EXPECT_EQ(BlockText(), u"def");
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_TRUE(qd::CaretPosition(instance->caret).block == instance->first_block);
    EXPECT_EQ(static_cast<int>(instance->caret.offset), 0);
    EXPECT_EQ(static_cast<int>(instance->anchor.offset), 0);
  });
}

TEST_F(OverflowTrim, LaysOutAgainOnlyWhenItDeletedSomething) {
  SetText(u"abcdef");
  Pending(0, 5);
  Trim(true);
  EXPECT_EQ(BlockText(), u"abcdef");
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->layout_request_bits, qd::kRequestPrintInColour) << "no second pass";
    EXPECT_EQ(instance->pending_insertion_length, 0);
    EXPECT_EQ(static_cast<int>(instance->caret.offset), 0);
  });
  Pending(2, 0);
  Trim(true);
  EXPECT_EQ(BlockText(), u"abcdef");
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->layout_request_bits, qd::kRequestPrintInColour);
  });
}

// A control three lines high: more text cuts the block with hidden characters 2 and the
// does-not-fit bit; deleting through the store until the text fits clears both.
TEST_F(OverflowTrim, TextTooTallIsMarkedUntilDeletingMakesItFit) {
  SetText(u"a");
  int32_t line = 0;
  WithInstance([&](qd::CEditorInstance* instance) { line = instance->first_block->Line(1).height; });
  ASSERT_GT(line, 0);
  int pixels = qd::TwipsToPixels(3 * line, 96, 100) + 1;
  RECT outer{};
  RECT client{};
  GetWindowRect(window_, &outer);
  GetClientRect(window_, &client);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, pixels + (outer.bottom - outer.top) - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  SetText(u"one\ntwo\nthree\nfour\nfive");
  WithInstance([](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    EXPECT_EQ(static_cast<int>(block->Line(static_cast<uint32_t>(block->line_count + 1)).hidden_chars), 2);
    EXPECT_NE(instance->style_options & 0x40000000u, 0u);
  });
  // Delete "\nfive", still too tall; then "\nfour", and it fits.
  for (int expected_hidden : {2, 1}) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      const int end = block->length;
      const int start = end - 5;
      ASSERT_EQ(qd::InsertDeleteText(instance, block, end, -(end - start), nullptr, true, 0), qd::kOk);
      qd::CaretPosition caret = instance->caret;
      caret.offset = static_cast<uint16_t>(start);
      caret.line = 1;
      instance->caret = caret;
      qd::AnchorPosition anchor = instance->anchor;
      anchor.offset = caret.offset;
      instance->anchor = anchor;
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatChanged);
      const qd::CTextBlock* laid = instance->first_block;
      EXPECT_EQ(static_cast<int>(laid->Line(static_cast<uint32_t>(laid->line_count + 1)).hidden_chars),
                expected_hidden);
      EXPECT_EQ((instance->style_options & 0x40000000u) != 0, expected_hidden == 2);
    });
  }
  EXPECT_EQ(BlockText(), u"one\ntwo\nthree");
}

}  // namespace
