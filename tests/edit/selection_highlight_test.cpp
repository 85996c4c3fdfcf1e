// Whether a character range of a block meets the selection, over the blocks of a real
// editor window of the component linked into the test.
#include <gtest/gtest.h>

#include "edit/selection_highlight.h"
#include "layout/editor_window_fixture.h"
#include "store/text_block.h"

namespace {

class SelectionMeetsRange : public layout_test::EditorWindowTest {
 protected:
  // The 1-based position just after the block's first paragraph mark.
  static uint16_t FirstMarkEnd(const qd::CTextBlock* block) {
    int mark = 0;
    while (mark < block->length && block->chars()[mark] != 10) ++mark;
    return static_cast<uint16_t>(mark + 2);
  }

  static void Select(qd::CEditorInstance* instance, qd::CTextBlock* caret_block, int caret_offset,
                     qd::CTextBlock* anchor_block, int anchor_offset) {
    qd::CaretPosition caret = instance->caret;
    caret.block = caret_block;
    caret.offset = static_cast<uint16_t>(caret_offset);
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = anchor_block;
    anchor.offset = static_cast<uint16_t>(anchor_offset);
    instance->anchor = anchor;
  }
};

TEST_F(SelectionMeetsRange, RangesOfOneBlock) {
  SetText(u"aaaa bbbb cccc");
  struct Case {
    int from, to;
    bool meets;
  };
  // The selection 2..7: a part that ends at `from` meets it, one that starts at `to` does not.
  const Case cases[] = {{0, 5, true}, {5, 10, true}, {7, 10, true}, {8, 10, false},
                        {0, 2, false}, {0, 3, true}, {3, 4, true}};
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::CTextBlock* block = instance->first_block;
    for (bool caret_first : {true, false}) {
      if (caret_first) {
        Select(instance, block, 2, block, 7);
      } else {
        Select(instance, block, 7, block, 2);
      }
      for (const Case& c : cases) {
        EXPECT_EQ(qd::LineIntersectsSelection(instance, block, c.from, c.to, caret_first), c.meets)
            << c.from << ".." << c.to << (caret_first ? " caret first" : " anchor first");
      }
    }
  });
}

TEST_F(SelectionMeetsRange, RangesAcrossBlocks) {
  SetText(u"aaaa\nbbbb\ncccc\ndddd");
  WithInstance([&](qd::CEditorInstance* instance) {
    // Three blocks "aaaa¶", "bbbb¶", "cccc¶dddd": each cut just after its first paragraph mark.
    qd::CTextBlock* block = instance->first_block;
    for (int cut = 0; cut < 2; ++cut) {
      ASSERT_NE(block, nullptr);
      ASSERT_EQ(qd::InsertTextBlock(instance, block, FirstMarkEnd(block), nullptr, 0, 0), qd::kOk);
      block = block->next;
    }
    qd::CTextBlock* first = instance->first_block;
    qd::CTextBlock* second = first->next;
    ASSERT_NE(second, nullptr);
    qd::CTextBlock* third = second->next;
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(first->length, 5);
    ASSERT_EQ(second->length, 5);
    Select(instance, first, 2, third, 1);  // caret first
    EXPECT_TRUE(qd::LineIntersectsSelection(instance, first, 3, 4, true));
    EXPECT_FALSE(qd::LineIntersectsSelection(instance, first, 0, 2, true));
    EXPECT_TRUE(qd::LineIntersectsSelection(instance, second, 0, 1, true)) << "a block inside is selected whole";
    EXPECT_TRUE(qd::LineIntersectsSelection(instance, second, second->length - 1, second->length, true));
    EXPECT_TRUE(qd::LineIntersectsSelection(instance, third, 0, 1, true));
    EXPECT_TRUE(qd::LineIntersectsSelection(instance, third, 1, 3, true)) << "ends at from";
    EXPECT_FALSE(qd::LineIntersectsSelection(instance, third, 2, 3, true));
    // A block before the selection's start is never met.
    Select(instance, second, 0, second, 1);
    EXPECT_FALSE(qd::LineIntersectsSelection(instance, first, 0, 4, true));
  });
}

}  // namespace
