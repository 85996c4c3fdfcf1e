// Inserting tables through QDM_INSERTTABLE, as a host does.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/cell_format.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

// Sends QDM_INSERTTABLE to an editor window and checks the answer, the text, the notifications and
// the cell records left behind. A new table is answered with 0x8000 or above, which is its
// table_handle plus 0x7FFF, so 0x8000 is handle 1; 0 means refused, and 1 that the rows joined the
// table before. An empty cell takes one character, its end mark, so a table of 2 x 3 adds 6 to the
// length. Each test starts from an empty document, and an insertion leaves the caret behind the
// new table, which decides where the next one goes.
class TableInsertion : public TableTest {};

TEST_F(TableInsertion, TwoRowsOfThreeColumnsShareTheTextWidth) {
  // A second editor gets a table of one cell, whose width is the whole text width. The expected
  // widths are derived from it, so the test needs no fixed number for the window.
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(0x8000, SendMessageW(other, QDM_INSERTTABLE, 0, 0x10001));
  int32_t text_width = 0;
  WithInstance(other, [&](qd::CEditorInstance* instance) { text_width = instance->first_block->cells[0].width; });
  DestroyWindow(other);

  EXPECT_EQ(0x8000, Insert(2, 3));
  // The size holds the columns in the high word and the rows in the low word: 0x00030002 is 3
  // columns and 2 rows.
  EXPECT_EQ(0x00030002u, Size(0x8000));
  const std::vector<qd::CellRecord> cells = Cells();
  ASSERT_EQ(6u, cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(text_width / 3, +cells[i].width) << i;
    EXPECT_EQ(static_cast<int32_t>(i % 3) * (text_width / 3), +cells[i].x) << i;
    // Records count characters from 1, and an empty cell begins and ends at its own mark, so cell
    // 0 is 1 to 1 and cell 5 is 6 to 6.
    EXPECT_EQ(i + 1, +cells[i].first);
    EXPECT_EQ(i + 1, +cells[i].last);
  }
  EXPECT_EQ(6, Length());
  EXPECT_EQ(std::make_pair(6, 6), Selection());
}

TEST_F(TableInsertion, MidParagraphAParagraphMarkComesFirst) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcd"));
  Caret(2);
  EXPECT_EQ(0x8000, Insert(1, 2));
  // Three marks stand between the halves: the paragraph mark that closes "ab", then the end marks
  // of the two cells.
  EXPECT_EQ(u"ab\r\n\r\n\r\ncd", Text(editor_));
  EXPECT_EQ(std::make_pair(4, 3), CellRange(0x8000, 1, 1));  // the first end mark is the 4th character
}

TEST_F(TableInsertion, AtAParagraphStartNoMarkComesFirst) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcdefghi\n"));
  Caret(10);
  EXPECT_EQ(0x8000, Insert(1, 2));
  // Nine letters and their paragraph mark are 10 characters, so the first end mark is the 11th.
  // The second number is the caret offset before that mark, 10, and the two cells bring the length
  // to 12.
  EXPECT_EQ(std::make_pair(11, 10), CellRange(0x8000, 1, 1));
  EXPECT_EQ(12, Length());
}

TEST_F(TableInsertion, LimitsSelectionAndEmptyRequests) {
  // 256 x 256 is 65536 cells, one more than the 65535 of the largest table accepted below.
  EXPECT_EQ(0, Insert(256, 256));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_TABLE_TOO_LARGE), TakeError());
  EXPECT_EQ(0, Send(QDM_INSERTTABLE, 0, 0));
  EXPECT_EQ(0, Send(QDM_INSERTTABLE, 1, 0x20002));  // mode 1 is not supported
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc"));
  // With text selected the insertion is refused, and the selected characters must not be lost: the
  // length stays 3.
  Select(2, 0);
  EXPECT_EQ(0, Insert(2, 2));
  EXPECT_EQ(3, Length());
  EXPECT_TRUE(Cells().empty());
}

TEST_F(TableInsertion, TheLargestTableFitsAnEmptyDocument) {
  // 255 x 257 is exactly 65535 cells, each with one mark.
  EXPECT_EQ(0x8000, Insert(255, 257));
  EXPECT_EQ(65535, Length());
  EXPECT_EQ((257u << 16) | 255u, Size(0x8000));
  // The block was split between rows, and the parts still make one table.
  EXPECT_GT(Blocks(), 1);
  EXPECT_EQ(std::make_pair(65535, 65534), CellRange(0x8000, 255, 257));
}

TEST_F(TableInsertion, ARefusedTextLeavesNoTableBehind) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  Caret(0);
  // Nested in the cell the table cannot leave its block, and 65535 marks more do not fit it.
  EXPECT_EQ(0, Insert(255, 257));
  EXPECT_NE(0u, TakeError());
  EXPECT_EQ(1, Length());
  EXPECT_EQ(1u, Cells().size());
  EXPECT_EQ(0x8001, Insert(1, 1));  // the store entry was given back
}

TEST_F(TableInsertion, TheHostHearsOfTheNewTableWhenItAsks) {
  // 0x100 is a flag on top of mode 0; with it the host gets QDN_TABLECREATED, without it only the
  // change of content is reported.
  EXPECT_EQ(0x8000, Insert(3, 2, 0x100));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_TABLECREATED));
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  // Inserted quietly: the host was not asked for an id.
  EXPECT_EQ(0, Log().Count(WM_NOTIFY, QDN_QUERYTABLEID));
  // The log is emptied so that the counts below belong to the second insertion alone.
  Log().events.clear();
  EXPECT_EQ(0x8001, Insert(1, 1));
  EXPECT_EQ(0, Log().Count(WM_NOTIFY, QDN_TABLECREATED));
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
}

TEST_F(TableInsertion, ATableRightAfterOneOfTheSameColumnsJoinsIt) {
  ASSERT_EQ(0x8000, Insert(2, 3));
  ASSERT_EQ(TRUE, Send(QDM_SETTABLEID, 0x8000, 10));
  ASSERT_EQ(TRUE, Send(QDM_SETTABLENAME, 0x8000, reinterpret_cast<LPARAM>(u"T")));
  // The caret still stands right behind the first table and the column count is the same, so the
  // row is added there: 2 + 1 rows, with the id and the name kept. The answer is 1 because no new
  // table came into being.
  EXPECT_EQ(1, Insert(1, 3));
  EXPECT_EQ(0x00030003u, Size(10));
  EXPECT_EQ(10, Send(QDM_GETTABLEUSERID, 0x8000));
  auto name = reinterpret_cast<BSTR>(Send(QDM_GETTABLENAME, 10));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(u"T"), std::u16string(name));
  SysFreeString(name);
  for (const qd::CellRecord& cell : Cells()) EXPECT_EQ(1, +cell.table_handle);
}

TEST_F(TableInsertion, InACellTheTableIsNestedInTheCellsTextWidth) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  Caret(0);
  EXPECT_EQ(0x8001, Insert(1, 2));
  const std::vector<qd::CellRecord> cells = Cells();
  // The outer cell's record comes first, then those of the cells nested in it. Its range covers
  // both nested marks and its own, 1 to 3.
  ASSERT_EQ(3u, cells.size());
  const qd::CellRecord& outer = cells[0];
  EXPECT_EQ(1, +outer.first);
  EXPECT_EQ(3, +outer.last);
  const int32_t text_width = outer.width - 72;  // default side margins of 36 twips
  EXPECT_EQ(text_width / 2, +cells[1].width);
  EXPECT_EQ(outer.x + 36, +cells[1].x);
  EXPECT_EQ(outer.x + 36 + text_width / 2, +cells[2].x);
  EXPECT_EQ(2, Send(QDM_GETTABLELEVEL, 0x8001));
  EXPECT_EQ(0x8000, Send(QDM_GETOUTERTABLE, 0x8001, 1));
}

TEST_F(TableInsertion, DeletingATableTellsTheHostAndFreesItsHandle) {
  ASSERT_EQ(0x8000, Insert(2, 3));
  ASSERT_EQ(0x8001, Insert(2, 2));  // other columns: a table of its own
  // The selection covers the six marks of the first table and stops before the second one.
  Select(6, 0);
  Send(WM_CLEAR, 1, 0);
  ASSERT_EQ(1, Log().Count(WM_NOTIFY, QDN_TABLEDELETED));
  for (const HostEvent& e : Log().events) {
    if (e.message == WM_NOTIFY && e.code == QDN_TABLEDELETED) {
      EXPECT_EQ(0x8000u, e.record.value);
    }
  }
  EXPECT_EQ(0x00020002u, Size(0x8001));
  Caret(Length());
  // The freed handle is given out again. One column differs from the two of the table before the
  // caret, so the new table does not join it.
  EXPECT_EQ(0x8000, Insert(1, 1));
}

// Modes 2 and 3 take the record: a position, and in mode 3 the cells' description and a
// name. Mode 3 keeps the width it is given, even one no text fits in.
TEST_F(TableInsertion, ARecordGivesThePlaceTheCellsAndTheName) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab\ncd"));
  QDINSERTTABLEPARAMS params;
  std::memset(&params, 0, sizeof(params));
  // Position 3 is the start of the second paragraph, behind "ab" and its mark. No extra mark is
  // needed, and the first end mark is the 4th character.
  params.position = 3;
  params.rows = 2;
  params.columns = 2;
  EXPECT_EQ(0x8000, Send(QDM_INSERTTABLE, 2, reinterpret_cast<LPARAM>(&params)));
  EXPECT_EQ(std::make_pair(4, 3), CellRange(0x8000, 1, 1));
  uint16_t columns = 3;
  for (const int32_t width : {0, -500, 700}) {
    Caret(Length());
    qd::CellDescription description{};
    description.width = width;
    description.format.row_options = 8 | 1;  // a header row that may break
    params.position = -1;
    params.columns = columns++;  // each its own table, not joined to the one before
    std::memcpy(params.cell_description, &description, sizeof(description));
    params.name = u"Given";
    const LRESULT answer = Send(QDM_INSERTTABLE, 3, reinterpret_cast<LPARAM>(&params));
    ASSERT_GT(answer, 0x8000) << width;
    auto name = reinterpret_cast<BSTR>(Send(QDM_GETTABLENAME, static_cast<WPARAM>(answer)));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(u"Given"), std::u16string(name));
    SysFreeString(name);
    int found = 0;
    for (const qd::CellRecord& cell : Cells()) {
      // The answer is turned back into the handle kept in the records, for example 0x8001 into 2.
      if (cell.table_handle != static_cast<int16_t>(answer - 0x7FFF)) continue;
      EXPECT_EQ(width, +cell.width) << width;
      ++found;
    }
    // The column count was already raised for the next round, so the first round, with 3 columns,
    // expects 2 * (4 - 1) = 6 cells.
    EXPECT_EQ(2 * (columns - 1), found);
    QDCELLFORMATPARAMS first{};
    first.size = 42;
    first.row = 1;
    first.column = 1;
    ASSERT_EQ(TRUE, Send(QDM_GETCELLFORMAT, static_cast<WPARAM>(answer), reinterpret_cast<LPARAM>(&first)));
    // The first row keeps both options it was given, 8 + 1 = 9; the second row has 4 in place of
    // the 8, which makes 5.
    EXPECT_EQ(9, +first.row_options);
    QDCELLFORMATPARAMS second{};
    second.size = 42;
    second.row = 2;
    second.column = 1;
    ASSERT_EQ(TRUE, Send(QDM_GETCELLFORMAT, static_cast<WPARAM>(answer), reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(5, +second.row_options);  // only the first row can be a header row
  }
  params.rows = 0;
  EXPECT_EQ(0, Send(QDM_INSERTTABLE, 3, reinterpret_cast<LPARAM>(&params)));
}

TEST_F(TableInsertion, AnInsertionIsUndoneAndRedone) {
  ASSERT_EQ(0x8000, Insert(2, 3));
  EXPECT_EQ(23u, static_cast<uint32_t>(Send(QDM_GETUNDOKINDS, 0, 0)) & 0xFFFF);
  ASSERT_EQ(1, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(0, Length());
  EXPECT_TRUE(Cells().empty());
  // After the undo the handle names no table, and the size is 0. The redo brings the table back
  // under the same handle.
  EXPECT_EQ(0u, Size(0x8000));
  ASSERT_EQ(1, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(6, Length());
  EXPECT_EQ(0x00030002u, Size(0x8000));
}

}  // namespace
}  // namespace qdtest
