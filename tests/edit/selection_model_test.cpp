// The selection model and its walk: clamping in the full setter, shifting saved positions
// over a replacement, the ordered selection, the pieces of a selection over three blocks,
// and the cell marks that each way of collapsing keeps or clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "caret_fixture.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "fields/range_field_list.h"
#include "store/text_block.h"

namespace {

using edit_test::CaretWindowTest;

// Checks the selection at three levels: plain arithmetic on saved positions, the setters and
// collapses of a live window, and the walk that yields a selection block by block. The window
// tests set a selection by document position, then look at the instance directly or collect the
// walk through Pieces, which turns block pointers into indexes so the results can be compared as
// tuples. ThreeBlocks supplies text with known block borders, and the last fixture replaces the
// tracked-change list to see which ranges the walk leaves out.
TEST(AdjustSelectionPositions, ShiftsOverAReplacement) {
  // Four characters ending at 10 become one.
  const struct {
    // The replaced text runs from 6 to 10 and the new text ends at 7. Positions from 10 on move
    // back by 3, so 12 becomes 9. Inside the old text, 8 is pulled back to the new end at 7, while
    // 6 and 7 still fit and stay.
    int32_t before, after;
  } cases[] = {{12, 9}, {8, 7}, {6, 6}, {10, 7}, {7, 7}, {11, 8}};
  for (const auto& c : cases) {
    qd::SelectionPositions positions{c.before, c.before, 3, 4};
    EXPECT_EQ(qd::AdjustSelectionPositions(&positions, 10, 4, 1), c.before != c.after ? 1 : 0) << c.before;
    EXPECT_EQ(positions.caret, c.after) << c.before;
    EXPECT_EQ(positions.anchor, c.after) << c.before;
    EXPECT_EQ(positions.caret_cell, 3) << "cell numbers stay";
  }
  qd::SelectionPositions same{12, 2, 0, 0};
  EXPECT_EQ(qd::AdjustSelectionPositions(&same, 10, 3, 3), 0) << "an equal length changes nothing";
  EXPECT_EQ(same.caret, 12);
}

class SelectionModelTest : public CaretWindowTest {
 protected:
  // "aaaa¶" (0..4), "bbbb¶" (5..9), "cccc¶dddd" (10..18) as three blocks.
  void ThreeBlocks() {
    Show(u"aaaa\nbbbb\ncccc\ndddd");
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      // Each pass cuts five characters off the front of the current block and goes on with the
      // rest, which is the next block. The second pass therefore cuts what the first one left
      // over.
      for (int cut = 0; cut < 2; ++cut, block = block->next) {
        ASSERT_EQ(qd::InsertTextBlock(instance, block, 6, nullptr, 0, 0), qd::kOk);
      }
    });
    Paint();
  }
  // The pieces of a walk as (block index, from, to).
  std::vector<std::tuple<int, int, int>> Pieces(uint32_t flags, qd::SelectionIterator* iterator) {
    std::vector<std::tuple<int, int, int>> pieces;
    WithInstance([&](qd::CEditorInstance* instance) {
      // These start out empty and go back into every call as the last one left them, because the
      // walk continues from them and from the iterator. The caller has to pass a zeroed iterator,
      // apart from a range it wants walked.
      qd::CTextBlock* block = nullptr;
      uint16_t from = 0;
      uint16_t to = 0;
      while (qd::NextSelectionPiece(instance, &block, &from, &to, flags, iterator) != 0) {
        int index = 0;
        for (qd::CTextBlock* b = instance->first_block; b != block; b = b->next) ++index;
        pieces.emplace_back(index, from, to);
        // Keeps a walk that never ends from hanging the test. The assertion leaves only the
        // lambda, so the pieces gathered so far are still returned and compared.
        ASSERT_LT(pieces.size(), 10u);
      }
    });
    return pieces;
  }
  std::vector<std::tuple<int, int, int>> Pieces(uint32_t flags = 0) {
    qd::SelectionIterator iterator{};
    return Pieces(flags, &iterator);
  }
  using Pieces_t = std::vector<std::tuple<int, int, int>>;
};

TEST_F(SelectionModelTest, TheFullSetterClampsBothEnds) {
  Show(u"some text");
  constexpr int32_t kLength = 9;
  const struct {
    // Any negative position stands for the end of the text, so -1 and -5 both become 9, and so
    // does 109, which lies past it.
    int32_t caret, anchor, want_caret, want_anchor;
  } cases[] = {{0, -1, 0, kLength}, {-1, 0, kLength, 0}, {-5, kLength + 100, kLength, kLength}, {2, 5, 2, 5}};
  for (const auto& c : cases) {
    Select(c.caret, c.anchor);
    EXPECT_EQ(Selection(), std::make_pair(c.want_caret, c.want_anchor)) << c.caret << ", " << c.anchor;
  }
  qd::CaretGoalX() = 500;
  Select(1, 1);
  EXPECT_EQ(qd::CaretGoalX(), qd::kNoCaretGoalX) << "an explicit placement forgets the goal x";
}

TEST_F(SelectionModelTest, AnEmptySelectionIsOneEmptyPiece) {
  ThreeBlocks();
  Select(7, 7);
  qd::SelectionIterator iterator{};
  // Position 7 is offset 2 of the second block, which starts at 5. The walk still reports a block
  // for a bare caret, with equal ends.
  EXPECT_EQ(Pieces(0, &iterator), (Pieces_t{{1, 2, 2}}));
  EXPECT_EQ(iterator.last, 1);
}

TEST_F(SelectionModelTest, ASelectionOverThreeBlocksIsThreePieces) {
  ThreeBlocks();
  // Position 12 is offset 2 of the third block, which starts at 10. The ends of the pieces are
  // exclusive, so 5 takes in the paragraph mark at offset 4.
  Select(12, 2);
  EXPECT_EQ(Pieces(), (Pieces_t{{0, 2, 5}, {1, 0, 5}, {2, 0, 2}}));
  Select(2, 12);
  EXPECT_EQ(Pieces(), (Pieces_t{{0, 2, 5}, {1, 0, 5}, {2, 0, 2}})) << "the order of the ends does not matter";
  EXPECT_EQ(Pieces(qd::kSelectionWalkDocument), (Pieces_t{{0, 0, 5}, {1, 0, 5}, {2, 0, 9}}));
}

TEST_F(SelectionModelTest, ASelectionEndingAtABlockStartEndsInAnEmptyPiece) {
  ThreeBlocks();
  Select(2, 10);
  EXPECT_EQ(Pieces(), (Pieces_t{{0, 2, 5}, {1, 0, 5}, {2, 0, 0}}));
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::SelectionRange range{};
    // Position 10 is offset 0 of the third block. Asking for an inclusive end moves it back across
    // the border to offset 4 of the second block; the result 1 says the selection is not empty.
    EXPECT_EQ(qd::GetOrderedSelection(instance, &range, 1), 1);
    EXPECT_EQ(range.block_b, instance->first_block->next) << "inclusive: the previous block's last character";
    EXPECT_EQ(range.offset_b, 4);
  });
  Select(7, 7);
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::SelectionRange range{};
    EXPECT_EQ(qd::GetOrderedSelection(instance, &range, 1), 0);
    EXPECT_EQ(range.offset_b, 2) << "an empty selection does not step back";
    EXPECT_FALSE(qd::IsCaretBeforeAnchor(instance));
  });
}

TEST_F(SelectionModelTest, CollapsingToTheCaretKeepsTheCellMarksAndTheOtherWaysClearThem) {
  Show(u"one two three");
  const auto mark = [](qd::CEditorInstance* instance) {
    qd::CaretPosition caret = instance->caret;
    caret.cell = 1;
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.cell = 2;
    instance->anchor = anchor;
  };
  Select(6, 2);
  WithInstance([&](qd::CEditorInstance* instance) {
    // The marks are set after Select and again before each later step, because the calls that
    // clear them would leave nothing to check.
    mark(instance);
    qd::CollapseSelectionToCaret(window_, instance, nullptr);
    EXPECT_EQ(instance->anchor.offset, 6);
    EXPECT_EQ(instance->caret.cell, 1);
    EXPECT_EQ(instance->anchor.cell, 2);
  });
  Select(6, 2);
  WithInstance([&](qd::CEditorInstance* instance) {
    mark(instance);
    qd::CollapseSelectionToAnchor(window_, instance, nullptr);
    EXPECT_EQ(instance->caret.offset, 2);
    EXPECT_EQ(instance->caret.cell, 0);
    EXPECT_EQ(instance->anchor.cell, 0);
    mark(instance);
    qd::SetCaretAt(window_, instance, nullptr, instance->first_block, 4, false);
    EXPECT_EQ(instance->caret.cell + instance->anchor.cell, 0);
    // Without a pass: the anchor may lie before the caret; the marks go.
    mark(instance);
    (void)qd::SetSelectionNoRedraw(instance, 8, -5);
    EXPECT_EQ(instance->caret.offset, 8);
    // The second number is a signed length from the caret, so 8 and -5 put the anchor at 3.
    EXPECT_EQ(instance->anchor.offset, 3);
    EXPECT_EQ(instance->caret.cell + instance->anchor.cell, 0);
  });
}

TEST_F(SelectionModelTest, SavingExchangingAndResettingTheEnds) {
  Show(u"first line\nsecond line");
  Select(14, 3);
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::SelectionRange saved{};
    qd::SaveSelection(instance, &saved);
    // The unary plus hands EXPECT_EQ a plain integer value instead of a reference to the field.
    EXPECT_EQ(+saved.offset_a, 14) << "caret first: the caret's offset in its block";
    qd::SwapCaretAndAnchor(instance);
    EXPECT_EQ(+instance->caret.offset, 3);
    EXPECT_EQ(+instance->anchor.offset, 14);
    EXPECT_EQ(+instance->caret.line, 1);
    // The last reported caret moves along with the exchange, so comparing it with the caret finds
    // no difference.
    EXPECT_EQ(+instance->last_caret.offset, 3) << "the exchange makes no caret notice";
    EXPECT_EQ(+instance->last_caret.line, 1);
    EXPECT_EQ(qd::RestoreSelection(instance, &saved), 2) << "the caret's line";
    EXPECT_EQ(+instance->caret.offset, 14);
    instance->scroll_y = 300;
    qd::ResetSelectionToStart(instance);
    EXPECT_EQ(instance->caret.offset + instance->anchor.offset, 0);
    EXPECT_EQ(instance->scroll_y, 0);
    EXPECT_EQ(+instance->last_caret.page, 0xFFFF) << "every caret attribute counts as changed";
  });
}

TEST_F(SelectionModelTest, AGivenRangeIsWalkedInsteadOfTheSelection) {
  ThreeBlocks();
  Select(0, 0);
  qd::SelectionIterator iterator{};
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::CTextBlock* second = instance->first_block->next;
    // The selection is an empty one at 0, so pieces in the second and third blocks can only come
    // from this range.
    iterator.range = qd::SelectionRange{second, second->next, 3, 4, 0, 0};
  });
  EXPECT_EQ(Pieces(qd::kSelectionWalkGivenRange, &iterator), (Pieces_t{{1, 3, 5}, {2, 0, 4}}));
  // After the walk the iterator still describes the final piece, here the second of two, so it is
  // the last but not the first.
  EXPECT_EQ(iterator.first, 0);
  EXPECT_EQ(iterator.last, 1);
}

}  // namespace

namespace {

class TrackedDeletionWalkTest : public SelectionModelTest {
 protected:
  // The entries of the tracked-change list (positions 0-based, end exclusive).
  void TrackedChanges(std::vector<qd::RangeFieldEntry> entries) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::RangeFieldList* list = instance->range_fields[2];
      ASSERT_NE(list, nullptr);
      // The list owns its array, so the old one is freed before the new one takes its place. Count
      // and capacity are set along with it, as the old values described the freed array.
      delete[] list->entries;
      list->entries = new qd::RangeFieldEntry[entries.size()];
      std::copy(entries.begin(), entries.end(), list->entries);
      list->count = static_cast<uint16_t>(entries.size());
      list->capacity = list->count;
    });
  }
};

TEST_F(TrackedDeletionWalkTest, TrackedDeletionsAreLeftOut) {
  Show(u"abcdefghij");
  Select(0, 10);
  TrackedChanges({{3, 5, 0x2000, -1}, {7, 8, 0x1000, -1}});
  EXPECT_EQ(Pieces(qd::kSelectionWalkSkipDeleted), (Pieces_t{{0, 0, 3}, {0, 5, 10}})) << "insertions stay";
  EXPECT_EQ(Pieces(), (Pieces_t{{0, 0, 10}})) << "without the flag nothing is left out";
  // The second deletion runs to 12, past the ten characters of text. The walk gives the empty
  // piece at 0, then 2 to 6, and stops there without an empty piece at 10.
  TrackedChanges({{0, 2, 0x2000, -1}, {6, 12, 0x2000, -1}});
  EXPECT_EQ(Pieces(qd::kSelectionWalkSkipDeleted), (Pieces_t{{0, 0, 0}, {0, 2, 6}}))
      << "a deletion at the piece's start leaves an empty piece; one reaching the end ends the walk";
}

}  // namespace
