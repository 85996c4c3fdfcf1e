// The table structure messages: rows and columns in and out, cells deleted, tables split,
// cells merged and merged cells split, and undoing them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdwin/test_user.h"
#include "tables/cell_format.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

// Sends the messages that change a table's structure and checks sizes, cell texts, the selection
// and the raw cell records, often followed by an undo. Tests build a table with InsertNarrow,
// place the caret with CaretIn or select with SelectCells, send one message, and then read the
// result. Rows and columns count from 1 in the messages, while records lie row by row from index
// 0, so row r, column c of a table with n columns is record (r - 1) * n + c - 1. A covered cell
// has no mark of its own, and its first is one past its last.
constexpr uint32_t kTable = 0x8000;

class TableStructure : public TableTest {
 protected:
  // The count of message boxes is reset for each test, since tests compare it with exact numbers.
  void SetUp() override {
    TableTest::SetUp();
    QdTestResetMessageBoxes();
  }
  // A table of narrow columns (the band has room for more).
  LRESULT InsertNarrow(uint16_t rows, uint16_t columns, int32_t width = 1000) {
    // Position -1 inserts at the caret, so a caret placed in a cell beforehand gives a nested
    // table. Mode 3 keeps the column width given here instead of sharing out the text width.
    QDINSERTTABLEPARAMS params{};
    params.position = -1;
    params.rows = rows;
    params.columns = columns;
    qd::CellDescription d{};
    d.width = width;
    d.format.margins[qd::kLeft] = d.format.margins[qd::kRight] = 36;
    d.format.row_options = qd::kRowMayBreak | qd::kRowNoHeader;
    std::memcpy(params.cell_description, &d, sizeof(d));
    return Send(QDM_INSERTTABLE, 3, reinterpret_cast<LPARAM>(&params));
  }
  std::u16string CellText(uint32_t table, int row, int column) {
    const auto block = reinterpret_cast<HGLOBAL>(
        Send(QDM_GETCELLTEXT, table, static_cast<LPARAM>(row | column << 16)));
    if (block == nullptr) return u"<none>";
    std::u16string text(reinterpret_cast<const char16_t*>(block));
    GlobalFree(block);
    return text;
  }
  // A failed ASSERT in a helper returns from the helper only; the test is marked as failed but
  // runs on.
  void SetText(uint32_t table, int row, int column, const char16_t* text) {
    QDCELLTEXT record{static_cast<WORD>(row), static_cast<WORD>(column), text};
    ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, table, reinterpret_cast<LPARAM>(&record)));
  }
  void SelectCells(uint32_t table, int row, int column, int last_row, int last_column) {
    int32_t values[4] = {row, column, last_row, last_column};
    ASSERT_NE(0, Send(QDM_SELECTTABLECELLS, table, reinterpret_cast<LPARAM>(values)));
  }
  // The second value of the range is the offset just before the cell's end mark, so the caret
  // stands behind the cell's text.
  void CaretIn(uint32_t table, int row, int column) { Caret(CellRange(table, row, column).second); }
  uint32_t Rows(uint32_t table) { return Size(table) & 0xFFFF; }
  uint32_t Columns(uint32_t table) { return Size(table) >> 16; }
  // The cell records of the table's part in the first block, in order.
  std::vector<qd::CellRecord> PartCells(int16_t handle = 1) {
    std::vector<qd::CellRecord> out;
    for (const qd::CellRecord& c : Cells()) {
      if (c.table_handle == handle) out.push_back(c);
    }
    return out;
  }
  // Answers the question before a table change with the value given, where 0 refuses the change;
  // other notifications are answered with 1.
  void AskBeforeTableChanges(LRESULT answer) {
    Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
    Log().on_notify = [answer](const NotificationRecord& r) -> LRESULT {
      return r.code == QDN_QUERYTABLECHANGE ? answer : 1;
    };
  }
  // The hook is removed before the base class tears down, so notifications sent during that no
  // longer reach it.
  void TearDown() override {
    Log().on_notify = nullptr;
    TableTest::TearDown();
  }
};

TEST_F(TableStructure, RowsGoInBelowInTheFormatsOfTheCaretsRowAndTabAddsOne) {
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  CaretIn(kTable, 2, 2);
  // The first parameter gives the side, 1 above and 2 below the caret's row, and the second the
  // number of rows.
  EXPECT_EQ(1, Send(QDM_INSERTTABLEROWS, 2, 1));
  EXPECT_EQ(3u, Rows(kTable));
  EXPECT_EQ(Selection().first, CellRange(kTable, 3, 1).second);
  const std::vector<qd::CellRecord> cells = PartCells();
  ASSERT_EQ(6u, cells.size());
  // Records 2 and 3 are the old last row, 4 and 5 the new one, which must match it in place, width
  // and format.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(+cells[2 + i].x, +cells[4 + i].x);
    EXPECT_EQ(+cells[2 + i].width, +cells[4 + i].width);
    EXPECT_EQ(+cells[2 + i].format_id, +cells[4 + i].format_id);
  }
  // Every cell has its own end mark, one after the other.
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(i + 1, +cells[i].last);
  // Tab in the last cell posts the same insertion.
  SetFocus(editor_);
  CaretIn(kTable, 3, 2);
  Type(u"\t");
  // Tab only posts the insertion; the fourth row exists once the queue has been pumped.
  QdTestPump();
  EXPECT_EQ(4u, Rows(kTable));
  EXPECT_EQ(Selection().first, CellRange(kTable, 4, 1).second);
  // Text typed in the new row lands in it.
  SetText(kTable, 1, 1, u"top");
  EXPECT_EQ(u"top", CellText(kTable, 1, 1));
  EXPECT_EQ(u"", CellText(kTable, 4, 1));
}

TEST_F(TableStructure, RowsAboveACoveredCellGetAPlaceholderInItsColumn) {
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  // Merging rows 1 and 2 of column 2 leaves row 2's cell covered from above. Rows inserted between
  // the two must carry the merge on, or it would be torn apart.
  SelectCells(kTable, 1, 2, 2, 2);
  ASSERT_EQ(1, Send(QDM_MERGETABLECELLS, 0, 0));
  CaretIn(kTable, 2, 1);
  EXPECT_EQ(1, Send(QDM_INSERTTABLEROWS, 1, 3));
  EXPECT_EQ(6u, Rows(kTable));
  const std::vector<qd::CellRecord> cells = PartCells();
  ASSERT_EQ(18u, cells.size());
  for (int row = 2; row <= 4; ++row) {
    // The middle cell of each new row: row 2 gives record 4, row 3 record 7 and row 4 record 10.
    const qd::CellRecord& c = cells[static_cast<size_t>((row - 1) * 3 + 1)];
    EXPECT_EQ(+c.first, +c.last + 1) << "row " << row;
    EXPECT_EQ(qd::kCoveredFromAbove, +c.merge_flags) << "row " << row;
    EXPECT_EQ(+cells[static_cast<size_t>((row - 1) * 3)].last, +c.last) << "follows the mark before it";
  }
  EXPECT_EQ(static_cast<uint16_t>(qd::kCoveredFromAbove), +cells[10].merge_flags);  // the old row 2
}

TEST_F(TableStructure, AColumnGoesIntoEveryPartOfATableOverBlocks) {
  // 24000 cells do not fit in one block, so the column has to be added to each part while the
  // parts remain one table.
  ASSERT_EQ(kTable, InsertNarrow(8000, 3));
  ASSERT_GT(Blocks(), 1);
  CaretIn(kTable, 1, 2);
  EXPECT_EQ(1, Send(QDM_INSERTTABLECOLUMN, 2, 0));
  EXPECT_EQ((4u << 16) | 8000u, Size(kTable));
  EXPECT_EQ(0, Send(QDM_GETNEXTTABLE, kTable, 0)) << "one table";
  EXPECT_EQ(Selection().first, CellRange(kTable, 1, 3).second);
  // 8000 rows of now 4 cells make 32000 marks, and the last cell holds the last of them.
  EXPECT_EQ(std::make_pair(32000, 31999), CellRange(kTable, 8000, 4));
  const std::vector<qd::CellRecord> cells = PartCells();
  // Columns are 1000 wide: the new third column begins at 2000 and pushes the old third one to
  // 3000.
  EXPECT_EQ(2000, +cells[2].x);
  EXPECT_EQ(3000, +cells[3].x);
  // Undo takes the column out of every part again.
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ((3u << 16) | 8000u, Size(kTable));
}

TEST_F(TableStructure, AColumnPastTheBandIsRefusedWithAMessage) {
  // Insert shares out the full text width, so there is no room for one more column, unlike with
  // InsertNarrow.
  ASSERT_EQ(kTable, Insert(2, 3));
  CaretIn(kTable, 1, 2);
  EXPECT_EQ(0, Send(QDM_INSERTTABLECOLUMN, 2, 0));
  EXPECT_EQ(3u, Columns(kTable));
  EXPECT_EQ(1u, QdTestMessageBoxCount());
  EXPECT_EQ(std::u16string(u"The table becomes too large after this operation."),
            std::u16string(reinterpret_cast<const char16_t*>(QdTestLastMessageBoxText())));
}

TEST_F(TableStructure, DeletingAllRowsOrAllColumnsDeletesTheTable) {
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  SelectCells(kTable, 1, 1, 3, 3);
  EXPECT_NE(0, Send(QDM_DELETETABLEROWS, 0, 0));
  EXPECT_EQ(0u, Size(kTable));
  EXPECT_TRUE(Cells().empty());
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  // One row is selected, but mode 0 deletes whole columns, and the selection touches all three of
  // them, so nothing of the table is left.
  SelectCells(kTable, 2, 1, 2, 3);
  EXPECT_EQ(1, Send(QDM_DELETETABLECELLS, 0, 0));
  EXPECT_EQ(0u, Size(kTable));
  EXPECT_TRUE(Cells().empty());
}

TEST_F(TableStructure, DeletingRowsKeepsTheOthersAndUndoBringsThemBack) {
  ASSERT_EQ(kTable, InsertNarrow(4, 2));
  SetText(kTable, 1, 1, u"one");
  SetText(kTable, 4, 1, u"four");
  SelectCells(kTable, 2, 1, 3, 2);
  EXPECT_NE(0, Send(QDM_DELETETABLEROWS, 0, 0));
  EXPECT_EQ(2u, Rows(kTable));
  // With rows 2 and 3 gone, the old row 4 is found as row 2.
  EXPECT_EQ(u"four", CellText(kTable, 2, 1));
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(4u, Rows(kTable));
  EXPECT_EQ(u"four", CellText(kTable, 4, 1));
}

TEST_F(TableStructure, DeletingColumnsMovesTheRestLeft) {
  ASSERT_EQ(kTable, InsertNarrow(2, 4));
  SetText(kTable, 1, 4, u"d");
  SelectCells(kTable, 1, 2, 2, 3);
  EXPECT_EQ(1, Send(QDM_DELETETABLECELLS, 0, 0));
  EXPECT_EQ((2u << 16) | 2u, Size(kTable));
  EXPECT_EQ(u"d", CellText(kTable, 1, 2));
  const std::vector<qd::CellRecord> cells = PartCells();
  ASSERT_EQ(4u, cells.size());
  // The old fourth column moves from 3000 to 1000, right behind the first.
  EXPECT_EQ(1000, +cells[1].x);
  // The range's first counts characters from 1, so one less is the caret offset before the "d":
  // character 2, offset 1.
  EXPECT_EQ(Selection().first, CellRange(kTable, 1, 2).first - 1);
}

TEST_F(TableStructure, DeletingARectangleOfCellsLeavesThreeTables) {
  ASSERT_EQ(kTable, InsertNarrow(4, 4));
  SelectCells(kTable, 2, 2, 3, 3);
  // Mode 1 deletes only the selected cells. Rows 2 and 3 keep their columns 1 and 4, and as they
  // no longer have four columns they become a table of 2 x 2 between two tables of one row.
  EXPECT_EQ(1, Send(QDM_DELETETABLECELLS, 1, 0));
  const uint32_t first = kTable;
  // The high word of the answer can hold a user id, so only the low word is taken as the table.
  const auto second = static_cast<uint32_t>(Send(QDM_GETNEXTTABLE, first, 0)) & 0xFFFF;
  const auto third = static_cast<uint32_t>(Send(QDM_GETNEXTTABLE, second, 0)) & 0xFFFF;
  EXPECT_EQ((4u << 16) | 1u, Size(first));
  EXPECT_EQ((2u << 16) | 2u, Size(second));
  EXPECT_EQ((4u << 16) | 1u, Size(third));
  EXPECT_EQ(0, Send(QDM_GETNEXTTABLE, third, 0));
}

TEST_F(TableStructure, SplittingBeforeRowThreeGivesTablesOfTwoAndThreeRows) {
  ASSERT_EQ(kTable, InsertNarrow(5, 2));
  CaretIn(kTable, 3, 1);
  // 1 splits before the caret's row, 0 after it.
  EXPECT_EQ(1, Send(QDM_SPLITTABLE, 1, 0));
  EXPECT_EQ(2u, Rows(kTable));
  const auto second = static_cast<uint32_t>(Send(QDM_GETNEXTTABLE, kTable, 0)) & 0xFFFF;
  ASSERT_NE(0u, second);
  EXPECT_EQ(3u, Rows(second));
  // The caret stands in the empty paragraph between the two.
  EXPECT_EQ(std::make_pair(4, 4), Selection());
  // The two rows above hold 4 marks and the empty paragraph is the 5th character, so the second
  // table begins at the 6th.
  EXPECT_EQ(CellRange(second, 1, 1).first, 6);
  // After the last row: an empty paragraph after the table.
  CaretIn(second, 3, 2);
  const int32_t length = Length();
  EXPECT_EQ(1, Send(QDM_SPLITTABLE, 0, 0));
  EXPECT_EQ(length + 1, Length());
  EXPECT_EQ(3u, Rows(second));
  // Outside cells nothing is split and the answer is 1.
  Caret(4);
  EXPECT_EQ(1, Send(QDM_SPLITTABLE, 1, 0));
  EXPECT_EQ(length + 1, Length());
}

TEST_F(TableStructure, MergingMovesTheTextsIntoTheOwner) {
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  SetText(kTable, 1, 1, u"a");
  SetText(kTable, 1, 2, u"b");
  SetText(kTable, 2, 1, u"c");
  SetText(kTable, 2, 2, u"d");
  SelectCells(kTable, 1, 1, 2, 2);
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 8, 0));
  EXPECT_EQ(1, Send(QDM_MERGETABLECELLS, 0, 0));
  // The four texts are joined row by row, with a paragraph break between each two.
  EXPECT_EQ(u"a\r\nb\r\nc\r\nd", CellText(kTable, 1, 1));
  const std::vector<qd::CellRecord> cells = PartCells();
  ASSERT_EQ(9u, cells.size());
  // The flags add up from bits: 4 on a cell that runs on to the right, 1 on one covered from the
  // left, 2 on one covered from above. So the lower left cell has 2 + 4 = 6 and the lower right
  // one 2 + 1 = 3.
  EXPECT_EQ(4, +cells[0].merge_flags);
  EXPECT_EQ(1, +cells[1].merge_flags);
  EXPECT_EQ(6, +cells[3].merge_flags);
  EXPECT_EQ(3, +cells[4].merge_flags);
  for (const size_t i : {1u, 3u, 4u}) EXPECT_EQ(+cells[i].first, +cells[i].last + 1) << i;
  // The owner spans two columns of 1000.
  EXPECT_EQ(2000, +cells[0].width);
  // Splitting gives every cell its own mark and the owner its column back; the text stays.
  CaretIn(kTable, 1, 1);
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 9, 0));
  EXPECT_EQ(1, Send(QDM_MERGETABLECELLS, 1, 0));
  const std::vector<qd::CellRecord> split = PartCells();
  for (size_t i = 0; i < split.size(); ++i) {
    EXPECT_EQ(0, +split[i].merge_flags) << i;
    EXPECT_LE(+split[i].first, +split[i].last) << i;
    if (i > 0) {
      // No gap and no overlap may remain: each cell begins right after the mark of the one before
      // it.
      EXPECT_EQ(+split[i - 1].last + 1, +split[i].first) << i;
    }
  }
  EXPECT_EQ(1000, +split[0].width);
  EXPECT_EQ(u"a\r\nb\r\nc\r\nd", CellText(kTable, 1, 1));
  EXPECT_EQ(u"", CellText(kTable, 2, 2));
  // Undo of the split and of the merge gives the four texts back.
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"d", CellText(kTable, 2, 2));
  EXPECT_EQ(0, +PartCells()[4].merge_flags);
}

TEST_F(TableStructure, PastedRowsThatStartInsideAVerticalMergeGiveItsCellsTheirOwnMarks) {
  // Column 2 of rows 1-2 merged across columns 2-3: the copy of rows 2-3 starts covered.
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  SetText(kTable, 2, 1, u"x");
  SelectCells(kTable, 1, 2, 2, 3);
  ASSERT_EQ(1, Send(QDM_MERGETABLECELLS, 0, 0));
  // The copied rows leave out row 1, where the owner of the merge lies, so the pasted cells cannot
  // refer to it.
  SelectCells(kTable, 2, 1, 3, 3);
  ASSERT_NE(0, Send(WM_COPY, 1, 0));
  Caret(Length());
  ASSERT_NE(0, Send(WM_PASTE, 1, 0));
  // The pasted rows continue the table as its rows 4 and 5.
  const std::vector<qd::CellRecord> all = PartCells();
  ASSERT_EQ(15u, all.size());
  // The first nine records are the original 3 x 3 table, the six after them the two pasted rows.
  const std::vector<qd::CellRecord> pasted(all.begin() + 9, all.end());
  ASSERT_EQ(6u, pasted.size());
  EXPECT_EQ(0, +pasted[0].merge_flags);
  EXPECT_EQ(4, +pasted[1].merge_flags) << "the owner of the rest of its row's run";
  EXPECT_EQ(1, +pasted[2].merge_flags);
  EXPECT_LE(+pasted[1].first, +pasted[1].last) << "a mark of its own";
  EXPECT_EQ(+pasted[0].last + 1, +pasted[1].first);
  // The merge across columns 2 and 3 survives in the pasted row, so its owner is still two columns
  // wide.
  EXPECT_EQ(2000, +pasted[1].width);
  EXPECT_EQ(u"x", CellText(kTable, 4, 1));
}

TEST_F(TableStructure, MergingTwoWholeRowsLeavesOneRow) {
  ASSERT_EQ(kTable, InsertNarrow(3, 2));
  SelectCells(kTable, 1, 1, 2, 2);
  EXPECT_EQ(1, Send(QDM_MERGETABLECELLS, 0, 0));
  // The merge takes in both columns of rows 1 and 2, so no cell is left to hold the rows apart,
  // and they become one.
  EXPECT_EQ(2u, Rows(kTable));
}

TEST_F(TableStructure, ATooNarrowMergeIsNotSplitAndSaysSo) {
  // A column of 100 has only 28 left for text after its two margins of 36.
  ASSERT_EQ(kTable, InsertNarrow(1, 2, 100));
  SelectCells(kTable, 1, 1, 1, 2);
  ASSERT_EQ(1, Send(QDM_MERGETABLECELLS, 0, 0));
  CaretIn(kTable, 1, 1);
  EXPECT_EQ(0, Send(QDM_MERGETABLECELLS, 1, 0));
  EXPECT_EQ(1u, QdTestMessageBoxCount());
  EXPECT_EQ(4, +PartCells()[0].merge_flags);
  Send(QDM_SETBEHAVIOROPTIONS, 0x10, 0);
  EXPECT_EQ(0, Send(QDM_MERGETABLECELLS, 1, 0));
  // The count stays at 1: the second attempt fails as well, but the option set above keeps the box
  // from being shown.
  EXPECT_EQ(1u, QdTestMessageBoxCount()) << "no message boxes";
}

TEST_F(TableStructure, TheHostMayRefuseChangesOtherThanRows) {
  ASSERT_EQ(kTable, InsertNarrow(3, 3));
  AskBeforeTableChanges(0);
  SelectCells(kTable, 1, 1, 1, 2);
  EXPECT_EQ(0, Send(QDM_MERGETABLECELLS, 0, 0));
  // After a refusal the records must be untouched, not merely the answer 0.
  EXPECT_EQ(0, +PartCells()[0].merge_flags);
  SelectCells(kTable, 1, 2, 3, 2);
  EXPECT_EQ(0, Send(QDM_DELETETABLECELLS, 0, 0));
  EXPECT_EQ(0, Send(QDM_DELETETABLECELLS, 1, 0));
  CaretIn(kTable, 1, 1);
  EXPECT_EQ(0, Send(QDM_INSERTTABLECOLUMN, 2, 0));
  EXPECT_EQ((3u << 16) | 3u, Size(kTable));
  EXPECT_GT(Log().Count(WM_NOTIFY, QDN_QUERYTABLECHANGE), 0);
  // Rows are not asked about.
  const int asked = Log().Count(WM_NOTIFY, QDN_QUERYTABLECHANGE);
  EXPECT_EQ(1, Send(QDM_INSERTTABLEROWS, 2, 1));
  EXPECT_EQ(4u, Rows(kTable));
  EXPECT_EQ(asked, Log().Count(WM_NOTIFY, QDN_QUERYTABLECHANGE));
}

TEST_F(TableStructure, SplittingAfterANestedTableThatEndsItsCellKeepsTheCellsMark) {
  ASSERT_EQ(kTable, InsertNarrow(1, 1, 3000));
  Caret(0);
  const auto nested = static_cast<uint32_t>(InsertNarrow(2, 1));
  ASSERT_NE(kTable, nested);
  // The nested table's last cell takes the empty paragraph before the outer cell's mark and
  // ends at that mark with it, as files may hold it.
  ASSERT_EQ(3u, Cells().size());
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    auto& cells = instance->first_block->cells;
    ASSERT_EQ(3, cells[0].last + 0);
    cells[2].last = 3;
  });
  const int32_t length = Length();
  // Offset 1 is in the nested table's last row, so splitting after it has to add a paragraph
  // between that table and the outer cell's mark.
  Caret(1);
  EXPECT_EQ(1, Send(QDM_SPLITTABLE, 0, 0));
  EXPECT_EQ(length + 1, Length());
  const std::vector<qd::CellRecord> cells = Cells();
  ASSERT_EQ(3u, cells.size());
  EXPECT_EQ(4, cells[0].last + 0) << "the outer cell keeps its own mark, behind the new paragraph";
  EXPECT_EQ(1, cells[1].last + 0);
  EXPECT_EQ(2, cells[2].first + 0);
  // The new mark becomes the 3rd character and pushes the outer mark from 3 to 4. The nested cell
  // must stay at 3; if it followed the outer mark, both would end at the same one again.
  EXPECT_EQ(3, cells[2].last + 0) << "the nested table ends at the new mark";
  EXPECT_EQ(2u, Rows(nested));
  // The caret stands on the outer cell's mark, in the empty paragraph after the nested table.
  EXPECT_EQ(std::make_pair(3, 3), Selection());
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(length, Length());
}

}  // namespace
}  // namespace qdtest
