// The line table's pure functions over hand-built tables, the line entries that follow
// inserted paragraph marks, and locking a block for a pass.
#include <gtest/gtest.h>

#include <vector>

#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "layout/line_table_edit.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "store/text_block.h"

namespace {

using qd::CTextBlock;
using qd::LineEntry;

// Packed fields are read by value, never bound to a reference.
template <typename T>
T V(T value) {
  return value;
}

// Filled by position in the tests: {1, 0, 3, 2, 0} is paragraph 1, no flags, page 3, column 2, top
// 0. Fields left out keep the defaults below, so adding or reordering a field changes the meaning
// of the tables further down.
struct LineSpec {
  uint16_t paragraph;
  uint32_t flags;
  uint16_t page = 1;
  uint16_t column = 1;
  int32_t top = 0;
  int16_t height = 240;
};

// A block that owns only a line table (and, when asked, the arrays a lock needs).
class Table {
 public:
  // Entry i of the list becomes line i + 1 for the functions under test, which count lines from
  // one. A failed Resize is reported with EXPECT because the ASSERT macros return from the
  // function and cannot be used in a constructor.
  explicit Table(const std::vector<LineSpec>& lines) {
    block_ = CTextBlock{};
    // One entry more than there are lines; line_count leaves it out.
    EXPECT_TRUE(block_.lines.Resize(static_cast<uint32_t>(lines.size() + 1)));
    for (size_t i = 0; i < lines.size(); ++i) {
      LineEntry& line = block_.lines[static_cast<uint32_t>(i)];
      line = qd::MakeFreshLine();
      line.paragraph = lines[i].paragraph;
      line.flags = lines[i].flags;
      line.page = lines[i].page;
      line.column = lines[i].column;
      line.top = lines[i].top;
      line.height = lines[i].height;
      // Starts ten characters apart give the lines distinct, rising positions: the third line
      // begins at 20.
      line.first_char = static_cast<uint16_t>(i * 10);
    }
    block_.line_count = static_cast<int32_t>(lines.size());
  }
  ~Table() {
    block_.lines.Free();
    block_.text.Free();
    block_.runs.Free();
    block_.paragraphs.Free();
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  CTextBlock* get() { return &block_; }

 private:
  CTextBlock block_;
};

// Paragraph p of n lines, each line with the flags.
std::vector<LineSpec> Paragraph(uint16_t p, int n, uint32_t flags) {
  std::vector<LineSpec> lines;
  for (int i = 0; i < n; ++i) lines.push_back({p, flags | (i == 0 ? qd::kLineFirstOfParagraph : 0u)});
  return lines;
}

// Two marks are inserted in both cases. A one-line paragraph followed by paragraph 2 goes from
// lines numbered 1, 2 to 1, 2, 3, 4. With three lines, 1, 1, 1, 2 becomes 1, 1, 2, 3, 4: an
// existing line is reused for the first new paragraph, so the table grows by one.
TEST(LineTableEntries, ParagraphMarksInsertedIntoAOneLineParagraphAddTwoIntoAThreeLineOneAddOne) {
  struct Case {
    int lines_of_paragraph;
    int32_t added;
  } cases[] = {{1, 2}, {3, 1}};
  for (const Case& c : cases) {
    std::vector<LineSpec> lines = Paragraph(1, c.lines_of_paragraph, 0);
    // A following paragraph shows the renumbering: its number must rise by the two inserted marks,
    // from 2 to 4.
    lines.push_back({2, qd::kLineFirstOfParagraph});
    Table table(lines);
    const int32_t before = table.get()->line_count;
    ASSERT_EQ(qd::InsertLineEntries(table.get(), 1, 1, 2), qd::kOk);
    EXPECT_EQ(table.get()->line_count - before, c.added) << c.lines_of_paragraph << " lines";
    // The old second paragraph is now the fourth.
    EXPECT_EQ(V(table.get()->Line(static_cast<uint32_t>(table.get()->line_count)).paragraph), 4);
    if (c.lines_of_paragraph == 3) {
      // The paragraph's last line is handed to the first new paragraph.
      EXPECT_EQ(V(table.get()->Line(3).paragraph), 2);
      EXPECT_EQ(V(table.get()->Line(4).paragraph), 3);
    }
  }
}

TEST(LineTableBreakRules, WidowAndOrphanControlKeepsKLinesOnEachSide) {
  struct Case {
    int lines;
    int32_t candidate;
    int32_t expected;
    const char* why;
  } cases[] = {
      {5, 5, 4, "a break before the fifth of five lines moves before the fourth (k = 1)"},
      {5, 3, 3, "a break that leaves two lines on each side stays"},
      {5, 2, 1, "one line left before the break moves the whole paragraph"},
      {3, 3, 1, "a paragraph of at most 2k + 1 lines moves whole"},
  };
  for (const Case& c : cases) {
    Table table(Paragraph(1, c.lines, qd::kLineWidowOrphan2));
    EXPECT_EQ(qd::ApplyWidowOrphanLines(table.get(), 1, c.lines, c.candidate), c.expected) << c.why;
    // Here the paragraph's extent is not passed in, unlike the call above, yet the answer must be
    // the same.
    EXPECT_EQ(qd::ApplyParagraphBreakRules(table.get(), c.candidate), c.expected) << c.why;
  }
}

TEST(LineTableBreakRules, KeepTogetherMovesTheParagraphUnlessItAlreadyBeginsAColumn) {
  std::vector<LineSpec> lines = Paragraph(1, 2, 0);
  for (const LineSpec& l : Paragraph(2, 3, qd::kLineKeepTogether)) lines.push_back(l);
  Table table(lines);
  EXPECT_EQ(qd::ApplyParagraphBreakRules(table.get(), 4), 3);
  table.get()->Line(3).flags |= qd::kLineBeginsColumn;
  EXPECT_EQ(qd::ApplyParagraphBreakRules(table.get(), 4), 4);
}

TEST(LineTableBreakRules, KeepWithNextChainsBackButNotOverAColumnStart) {
  // Paragraphs 1 and 2 are kept with the next; paragraph 3 begins at line 4.
  std::vector<LineSpec> lines = {{1, qd::kLineFirstOfParagraph | qd::kLineKeepWithNext},
                                 {1, qd::kLineKeepWithNext},
                                 {2, qd::kLineFirstOfParagraph | qd::kLineKeepWithNext},
                                 {3, qd::kLineFirstOfParagraph}};
  Table table(lines);
  EXPECT_EQ(qd::BackUpOverKeepWithNext(table.get(), 4, 0), 1) << "the whole chain moves";
  EXPECT_EQ(qd::BackUpOverKeepWithNext(table.get(), 4, 4), 1);
  table.get()->Line(2).flags |= qd::kLineBeginsColumn;
  EXPECT_EQ(qd::BackUpOverKeepWithNext(table.get(), 4, 4), 4) << "a chain reaching a column start stays";
  table.get()->Line(3).page = 2;
  // Clearing the column start again leaves the page difference as the one reason for the chain to
  // stop.
  table.get()->Line(2).flags &= ~qd::kLineBeginsColumn;
  EXPECT_EQ(qd::BackUpOverKeepWithNext(table.get(), 4, 4), 4) << "a kept line on another page stays";
  table.get()->Line(3).flags &= ~qd::kLineKeepWithNext;
  EXPECT_EQ(qd::BackUpOverKeepWithNext(table.get(), 4, 0), 4) << "nothing kept with it";
}

// Page decides first, then column, then the bottom edge; the order in the table does not matter.
TEST(LineTableSearches, LastPlacedLineIsTheOneOnTheHighestPageColumnAndBottom) {
  Table table({{1, 0, 2, 1, 0}, {1, 0, 3, 1, 0}, {1, 0, 3, 2, 0}});
  EXPECT_EQ(qd::FindLastPlacedLine(table.get(), 1, 3, 0, 0), 3);
  EXPECT_EQ(qd::FindLastPlacedLine(table.get(), 1, 3, 1, 0), 2) << "column filter";
  EXPECT_EQ(qd::FindLastPlacedLine(table.get(), 2, 2, 0, 0), 2);
  // The bottoms are 240, 720 and 480, so the middle entry wins although another follows it.
  Table same_page({{1, 0, 1, 1, 0, 240}, {1, 0, 1, 1, 480, 240}, {1, 0, 1, 1, 240, 240}});
  EXPECT_EQ(qd::FindLastPlacedLine(same_page.get(), 1, 3, 0, 0), 2) << "the lowest bottom";
}

TEST(LineTableSearches, HighestLineIsTheFirstOfTheSmallestTextTop) {
  Table table({{1, 0, 1, 1, 300}, {1, 0, 1, 1, 100}, {1, 0, 1, 1, 100}});
  EXPECT_EQ(qd::FindHighestLine(table.get(), 1, 3), 2);
  EXPECT_EQ(qd::FindHighestLine(table.get(), 3, 3), 3);
}

TEST(LineTableSpacing, SettlingRemovesTheTopSpacingAndAddsTheBottomSpacing) {
  LineEntry line = qd::MakeFreshLine();
  line.height = 400;
  line.text_top = 100;
  line.pending_top_spacing = 60;
  line.pending_bottom_spacing = 20;
  line.cell_flags = qd::kCellSpacingIncluded | qd::kCellLine;
  // The return value is the top spacing taken out, 60. The height becomes 360 and the text moves
  // up from 100 to 40; clearing both pending values and the flag keeps the spacing from being
  // applied twice.
  EXPECT_EQ(qd::SettleLineSpacing(&line), 60);
  EXPECT_EQ(V(line.height), 400 + 20 - 60);
  EXPECT_EQ(V(line.text_top), 40);
  EXPECT_EQ(V(line.pending_top_spacing), 0);
  EXPECT_EQ(V(line.pending_bottom_spacing), 0);
  EXPECT_EQ(V(line.cell_flags), qd::kCellLine);
}

TEST(LineTableRows, RowWalksStopAtTheRowsFirstLine) {
  Table table(Paragraph(1, 5, 0));
  const uint32_t cells[] = {0, qd::kCellLine | qd::kCellRowFirstLine, qd::kCellLine, qd::kCellLine,
                            qd::kCellLine | qd::kCellRowFirstLine};
  for (uint32_t i = 0; i < 5; ++i) table.get()->Line(i + 1).cell_flags = cells[i];
  EXPECT_EQ(qd::FindRowFirstLine(table.get(), 4), 2);
  EXPECT_EQ(qd::FindRowFirstLine(table.get(), 1), 1);
  EXPECT_EQ(qd::SkipRowContinuationLines(table.get(), 3), 5);
}

// A block with one line and one entry in its text, paragraph and run arrays, enough for a lock to
// succeed.
class LockBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = CTextBlock{};
    ASSERT_TRUE(block_.lines.Resize(2));
    block_.lines[0] = qd::MakeFreshLine();
    block_.line_count = 1;
    ASSERT_TRUE(block_.text.Resize(1));
    ASSERT_TRUE(block_.paragraphs.Resize(1));
    ASSERT_TRUE(block_.runs.Resize(1));
  }
  void TearDown() override {
    // Teardown also runs after a failed assertion, so an allocation failure armed by one test does
    // not reach the next.
    QdTestFailAllocations(0, FALSE);
    block_.lines.Free();
    block_.text.Free();
    block_.runs.Free();
    block_.paragraphs.Free();
  }
  CTextBlock block_{};
};

TEST_F(LockBlock, LocksTheArraysAndMakesTheFirstPositionBuffer) {
  // Counted before the lock, so the difference later is what the lock itself allocates.
  const UINT blocks = QdTestCountGlobalBlocks();
  qd::TextBlockAccess access{};
  ASSERT_EQ(qd::LockTextBlock(&block_, &access, true), qd::kOk);
  // The access points into the block's own array rather than at a copy.
  EXPECT_EQ(access.lines, block_.lines.data());
  EXPECT_EQ(access.line_count, 1);
  EXPECT_EQ(access.paragraph_count, 1);
  EXPECT_EQ(access.position_capacity, 128);
  ASSERT_NE(access.positions, nullptr);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks + 1);
  // One character beyond the capacity of 128 makes the buffer grow to 256. Its five arrays hold
  // one value more than that, 257, as a line map keeps an entry for the end mark.
  ASSERT_EQ(qd::GrowPositionBuffer(&access, 129), qd::kOk);
  EXPECT_EQ(access.position_capacity, 256);
  access.positions[5 * 257 - 1] = 7;  // the last of five arrays of 257 values is there
  qd::UnlockTextBlock(&block_, &access);
  EXPECT_EQ(access.positions, nullptr);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
}

TEST_F(LockBlock, ReportsEachFailureAndReleasesWhatItTook) {
  const UINT blocks = QdTestCountGlobalBlocks();
  qd::TextBlockAccess access{};
  // Makes the next allocation fail, which in this lock is the position buffer.
  QdTestFailAllocations(1, FALSE);
  EXPECT_EQ(qd::LockTextBlock(&block_, &access, true), qd::kErrorPositionBufferAlloc);
  EXPECT_EQ(access.positions, nullptr);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  EXPECT_EQ(qd::LockTextBlock(&block_, &access, false), qd::kOk) << "without the buffer nothing is allocated";
  qd::UnlockTextBlock(&block_, &access);
  block_.runs.Free();
  EXPECT_EQ(qd::LockTextBlock(&block_, &access, true), qd::kErrorBlockIncomplete);
  // Still compared with the count taken before the runs were freed, which relies on the block's
  // own arrays not entering that count.
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  EXPECT_EQ(qd::LockTextBlock(nullptr, &access, true), qd::kErrorBlockIncomplete);
}

}  // namespace
