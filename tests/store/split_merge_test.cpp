// Splitting oversized blocks and merging small ones.
#include <gtest/gtest.h>

#include "store/block_split.h"
#include "store/paragraph_format_pool.h"
#include "store/store_errors.h"
#include "store_fixture.h"
#include "tables/cell_array.h"
#include "tables/table_store.h"

namespace qd::testing_store {
namespace {

using SplitMergeTest = StoreTest;

// Repeats a five-character pattern and trims it to the exact length, so blanks stand at offsets 4,
// 9, 14 and so on, and the text has no paragraph mark.
std::u16string Words(int length) {
  std::u16string text;
  while (static_cast<int>(text.size()) < length) text += u"word ";
  text.resize(static_cast<size_t>(length));
  return text;
}

TEST_F(SplitMergeTest, SplitsAtAParagraphMarkNearTheMiddle) {
  std::u16string text = Words(20001);
  text[10000] = u'\n';
  ASSERT_EQ(kOk, Insert(first(), 0, text));
  const uint16_t id = static_cast<uint16_t>(first()->Paragraph(1).format_id);
  const int32_t refs = ParagraphFormatReferences(id);
  instance()->caret.block = first();
  // Just behind the mark, which is where the split falls. The caret has to move to the start of
  // the second block, not stay at the end of the first.
  instance()->caret.offset = 10001;
  ASSERT_EQ(kOk, SplitTextBlock(instance(), first()));
  ASSERT_EQ(2, instance()->block_count);
  EXPECT_EQ(10001, first()->length);
  EXPECT_EQ(u'\n', first()->text[10000]);
  // Paragraph bounds count from 1, so the empty paragraph after the mark at offset 10000 starts
  // and ends at 10002, one past the block's length of 10001.
  EXPECT_EQ(10002, first()->Paragraph(first()->paragraph_count()).start);
  EXPECT_EQ(10002, first()->Paragraph(first()->paragraph_count()).end);
  // The split adds this closing paragraph to the first block, and it holds a reference of its own
  // to the format.
  EXPECT_EQ(refs + 1, ParagraphFormatReferences(id));
  const CaretPosition caret = instance()->caret;
  EXPECT_EQ(first()->next, caret.block);
  EXPECT_EQ(0, caret.offset + 0);
  EXPECT_EQ(text, DocumentText());
  ExpectWhole();
}

TEST_F(SplitMergeTest, WithoutAMarkNoCharacterIsLost) {
  // Below the hard limits a block without a mark stays whole with its text unchanged; past
  // them a blank becomes the mark, or, with no blank, a mark goes in.
  struct Case {
    int length;
    bool blanks;
    bool splits;
  };
  for (const Case c : {Case{20001, true, false}, Case{20001, false, false}, Case{39999, true, false},
                       Case{40000, true, true}, Case{40000, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.length << (c.blanks ? " blanks" : " letters"));
    const std::u16string text = c.blanks ? Words(c.length) : std::u16string(static_cast<size_t>(c.length), u'x');
    ASSERT_EQ(kOk, Insert(first(), 0, text));
    instance()->caret.block = first();
    instance()->caret.offset = static_cast<uint16_t>(c.length - 3);
    // Remembers the character before the caret. Offsets change when the text is divided, so the
    // check after the split compares characters.
    const WCHAR before_caret = first()->text[static_cast<uint32_t>(c.length - 4)];
    const ErrorCode rc = SplitTextBlock(instance(), first());
    ExpectWhole();
    // A refused split must leave the block count, the text and the caret as they were.
    if (!c.splits) {
      EXPECT_EQ(store_errors::kSplitNoPosition, rc);
      EXPECT_EQ(1, instance()->block_count);
      EXPECT_EQ(text, DocumentText());
      EXPECT_EQ(c.length - 3, instance()->caret.offset + 0);
    } else {
      ASSERT_EQ(kOk, rc);
      ASSERT_EQ(2, instance()->block_count);
      std::u16string joined = DocumentText();
      // The text had no mark, so the first one found is the one the split made.
      const size_t mark = joined.find(u'\n');
      ASSERT_NE(std::u16string::npos, mark);
      EXPECT_GT(mark, 10u);
      // Undoes the split's change to compare with the original: a replaced blank is put back, an
      // added mark is taken out.
      if (c.blanks) {
        joined[mark] = u' ';
      } else {
        joined.erase(mark, 1);
      }
      EXPECT_TRUE(text == joined) << "lengths " << text.size() << " and " << joined.size() << ", mark at " << mark;
      if (c.blanks) {
        EXPECT_NEAR(static_cast<double>(mark), c.length / 2.0, 8.0) << "the blank nearest the middle";
      }
      // The caret stays on its character.
      const CaretPosition caret = instance()->caret;
      ASSERT_EQ(first()->next, caret.block);
      EXPECT_EQ(before_caret, caret.block->text[static_cast<uint32_t>(caret.offset - 1)]);
    }
    while (first()->next != nullptr) ASSERT_EQ(kOk, MergeTextBlocks(instance(), first(), first()->next));
    // The blocks have been merged back into one, so this empties the document for the next case.
    ASSERT_EQ(kOk, Delete(first(), first()->length, first()->length));
    ExpectWhole();
  }
}

TEST_F(SplitMergeTest, MergeUpToTheLimit) {
  // Together 40000 and 25536 characters make 65536, one more than a 16-bit length can hold.
  // Deleting one character brings the sum to 65535, the largest length that still merges.
  std::u16string a(40000, u'a');
  a.back() = u'\n';
  ASSERT_EQ(kOk, Insert(first(), 0, a));
  ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
  CTextBlock* second = first()->next;
  ASSERT_EQ(kOk, Insert(second, 0, std::u16string(25536, u'b')));
  const std::u16string before = DocumentText();
  EXPECT_EQ(store_errors::kMergeTooLong, MergeTextBlocks(instance(), first(), second));
  EXPECT_EQ(before, DocumentText());
  EXPECT_EQ(2, instance()->block_count);
  ExpectWhole();
  ASSERT_EQ(kOk, Delete(second, 1, 1));
  // Taken before the merge, which removes the second block. The first block's empty closing
  // paragraph joins the first paragraph of the second, so the merged block has one less than the
  // sum.
  const uint16_t paragraphs = static_cast<uint16_t>(first()->paragraph_count() + second->paragraph_count());
  instance()->caret.block = second;
  instance()->caret.offset = 3;
  ASSERT_EQ(kOk, MergeTextBlocks(instance(), first(), second));
  EXPECT_EQ(65535, first()->length);
  EXPECT_EQ(paragraphs - 1, first()->paragraph_count());
  const CaretPosition caret = instance()->caret;
  EXPECT_EQ(first(), caret.block);
  // The caret moves on by the length of the first block: 40000 + 3.
  EXPECT_EQ(40003, caret.offset + 0);
  EXPECT_EQ(store_errors::kMergeNotNext, MergeTextBlocks(instance(), first(), nullptr));
  ExpectWhole();
}

// The layout cuts a table short where the text stops fitting a window that does not scroll:
// its lines end before the block's closing line. Merging must keep those lines (the first of
// them starts the block); a table that reaches its closing line is continued by the next
// block's lines.
TEST_F(SplitMergeTest, MergeKeepsALineTableCutShortAndContinuesAWholeOne) {
  for (const bool cut : {true, false}) {
    ASSERT_EQ(kOk, Insert(first(), 0, u"one\ntwo\nthree\n"));
    ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
    CTextBlock* second = first()->next;
    ASSERT_EQ(kOk, Insert(second, 0, u"four\nfive"));
    const int32_t whole_lines = first()->line_count;
    // Makes sure that the untouched line table really ends at the closing paragraph, as the uncut
    // round depends on it.
    ASSERT_EQ(first()->paragraph_count(), first()->Line(static_cast<uint32_t>(whole_lines)).paragraph);
    if (cut) {  // one line shown; the next, from offset 4, did not fit
      // Room for one shown line and the trailing entry behind it. That entry is not part of
      // line_count but records where the hidden text begins.
      ASSERT_TRUE(first()->lines.Resize(2));
      first()->line_count = 1;
      LineEntry& trailing = first()->Line(2);
      trailing.first_char = 4;
      trailing.paragraph = 2;
      trailing.hidden_chars = kTrailingTextCut;
    }
    const int32_t lines_before = first()->line_count;
    const int32_t second_lines = second->line_count;
    instance()->caret.block = second;
    instance()->caret.offset = 6;
    instance()->caret.line = 2;
    ASSERT_EQ(kOk, MergeTextBlocks(instance(), first(), second));
    EXPECT_EQ(u"one\ntwo\nthree\nfour\nfive", DocumentText());
    EXPECT_EQ(0, first()->Line(1).first_char + 0) << cut;
    const CaretPosition caret = instance()->caret;
    if (cut) {
      EXPECT_EQ(1, first()->line_count);
      EXPECT_EQ(4, first()->Line(2).first_char + 0);
      EXPECT_EQ(kTrailingTextCut, first()->Line(2).hidden_chars + 0);
      EXPECT_EQ(1, caret.line + 0);
    } else {
      EXPECT_EQ(lines_before + second_lines - 1, first()->line_count);
      EXPECT_EQ(14, first()->Line(static_cast<uint32_t>(lines_before)).first_char + 0);
      EXPECT_EQ(lines_before + 1, caret.line + 0);
    }
    // The offset does not depend on the lines: 14 characters of the first block plus 6.
    EXPECT_EQ(20, caret.offset + 0);
    ExpectWhole();
    ASSERT_EQ(kOk, Delete(first(), first()->length, first()->length));
  }
}

// A table of 1 column whose rows are single paragraphs; rows 2 and 3 merged vertically.
class TableSplitTest : public SplitMergeTest {
 protected:
  // The text must already be in the first block, with ten characters to a row. Cell bounds count
  // from 1 and include the end: with offset 9990, row 0 covers 9991 to 10000. The row with index 2
  // is marked as covered by the one above it.
  void BuildTable(int rows, int first_row_offset) {
    TableInfo info{};
    info.rows = static_cast<uint16_t>(rows);
    info.columns = 1;
    const uint32_t handle = AddTableRecord(info);
    // A value of 0x10000 or more would not be a handle, and the cast to 16 bits below would hide
    // that.
    ASSERT_LT(handle, 0x10000u);
    handle_ = static_cast<int16_t>(handle);
    for (int r = 0; r < rows; ++r) {
      CellRecord cell{};
      cell.table_handle = handle_;
      cell.first = static_cast<uint16_t>(first_row_offset + r * 10 + 1);
      cell.last = static_cast<uint16_t>(first_row_offset + r * 10 + 10);
      if (r == 2) cell.merge_flags = kCoveredFromAbove;
      ASSERT_TRUE(first()->cells.Insert(first()->cells.size(), cell));
    }
  }
  int16_t handle_ = 0;
};

TEST_F(TableSplitTest, RowsAreNeverCutAndMergeRejoinsTheTable) {
  // 9990 characters of text, then 30 rows of 10 characters (9 letters and a cell end).
  std::u16string text = Words(9990);
  text[9989] = u'\n';
  for (int r = 0; r < 30; ++r) text += u"cellcellc\n";
  text += Words(9990);
  ASSERT_EQ(kOk, Insert(first(), 0, text));
  BuildTable(30, 9990);
  // The middle lies inside the table: the split moves to a row boundary.
  ASSERT_EQ(kOk, SplitTextBlock(instance(), first()));
  ASSERT_EQ(2, instance()->block_count);
  const CTextBlock* second = first()->next;
  // The distance of the cut from the start of the table. A multiple of 10 lies between two rows,
  // and 20 would part the merged pair.
  const int boundary = first()->length - 9990;
  EXPECT_EQ(0, boundary % 10) << boundary;
  EXPECT_NE(20, boundary);  // never between rows 2 and 3, which are merged
  ASSERT_FALSE(second->cells.empty());
  const CellRecord moved = second->cells[0];
  // The rows that moved get a table record of their own, and their positions are counted from the
  // start of the new block.
  EXPECT_NE(handle_, moved.table_handle + 0);
  EXPECT_EQ(1, moved.first + 0);
  TableInfo kept{};
  ASSERT_TRUE(GetTableRecord(handle_, &kept));
  // A cut 150 characters into the table, for example, leaves 15 rows in the old record.
  EXPECT_EQ(boundary / 10, kept.rows);
  EXPECT_EQ(text, DocumentText());
  ExpectWhole();
  ASSERT_EQ(kOk, MergeTextBlocks(instance(), first(), first()->next));
  ASSERT_TRUE(GetTableRecord(handle_, &kept));
  // Merging gives the rows back to the first record, and the cells that had moved carry its handle
  // again.
  EXPECT_EQ(30, kept.rows);
  for (const CellRecord& cell : first()->cells) {
    const int16_t handle = cell.table_handle;
    EXPECT_EQ(handle_, handle);
  }
  EXPECT_EQ(30u, first()->cells.size());
  ExpectWhole();
}

}  // namespace
}  // namespace qd::testing_store
