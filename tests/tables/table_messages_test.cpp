// The table messages: ids, sizes over all parts, the caret's cell, enumeration and cell
// selection.
#include <gtest/gtest.h>

#include "tables/table_fixture.h"

namespace qdtest {
namespace {

class TableMessages : public TableTest {
 protected:
  int32_t FirstBlockLength() {
    int32_t length = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { length = instance->first_block->length; });
    return length;
  }
};

TEST_F(TableMessages, ALongTableSpansBlocksAndCountsItsRowsOverAllParts) {
  ASSERT_EQ(0x8000, Insert(6000, 4));
  ASSERT_GT(Blocks(), 1);
  EXPECT_EQ((4u << 16) | 6000u, Size(0x8000));
  const int32_t first_part_rows = FirstBlockLength() / 4;
  const std::vector<qd::CellRecord> second = Cells(1);
  ASSERT_FALSE(second.empty());
  const int16_t second_part = second[0].table_handle;
  ASSERT_NE(1, second_part);
  // The caret in the first row of the second part.
  Caret(FirstBlockLength() + 1);
  uint16_t cell[2] = {0, 0};
  EXPECT_EQ(0x8000, Send(QDM_GETTABLEATCARET, 2, reinterpret_cast<LPARAM>(cell)));
  EXPECT_EQ(first_part_rows + 1, cell[0]);
  EXPECT_EQ(2, cell[1]);
  // Every part takes the user id; a user id outside 10..32767 is refused.
  EXPECT_EQ(0, Send(QDM_SETTABLEID, 0x8000, 9));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_TABLE_ID_TOO_SMALL), TakeError());
  EXPECT_EQ(TRUE, Send(QDM_SETTABLEID, 0x8000, 10));
  EXPECT_EQ(10, Send(QDM_GETTABLEUSERID, 0x8000));
  EXPECT_EQ(10, Send(QDM_GETTABLEUSERID, static_cast<WPARAM>(second_part + 0x7FFF)));
  EXPECT_EQ((10u << 16) | 0x8000u, static_cast<uint32_t>(Send(QDM_GETTABLEATCARET, 3, 0)));
  // Tab in the last cell of the first part goes on into the second part, Shift+Tab back.
  SetFocus(editor_);
  Caret(FirstBlockLength() - 1);
  Type(u"\t");
  EXPECT_EQ(std::make_pair(FirstBlockLength(), FirstBlockLength()), Selection());
  Type(u"\t", QDMOD_SHIFT);
  EXPECT_EQ(std::make_pair(FirstBlockLength() - 1, FirstBlockLength() - 1), Selection());
  // The last cell is found across the parts.
  EXPECT_EQ(std::make_pair(24000, 23999), CellRange(10, 6000, 4));
  EXPECT_EQ(std::make_pair(-1, -1), CellRange(10, 6001, 1));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CELLRANGE_NO_CELL), TakeError());
}

TEST_F(TableMessages, UnknownTablesAreReportedOrAnsweredWithZero) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  EXPECT_EQ(0, Send(QDM_SETTABLEID, 0x8005, 10));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_NO_SUCH_TABLE), TakeError());
  EXPECT_EQ(0u, Size(0x8005));
  EXPECT_EQ(0u, Size(11));
  EXPECT_EQ(0, Send(QDM_GETTABLEUSERID, 0x8005));
  EXPECT_EQ(0u, TakeError());
  EXPECT_EQ(std::make_pair(-1, -1), CellRange(0x8005, 1, 1));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CELLRANGE_NO_TABLE), TakeError());
}

TEST_F(TableMessages, TablesAreWalkedInTextOrderNestedOnesIncluded) {
  ASSERT_EQ(0x8000, Insert(1, 2));  // A, offsets 0 and 1
  Caret(0);
  ASSERT_EQ(0x8001, Insert(1, 1));  // N nested in A's first cell
  Caret(Length());
  ASSERT_EQ(0x8002, Insert(1, 3));  // B after A
  EXPECT_EQ(0x8000, Send(QDM_GETNEXTTABLE, 0, 0));
  EXPECT_EQ(0x8001, Send(QDM_GETNEXTTABLE, 0x8000, 0));
  EXPECT_EQ(0x8002, Send(QDM_GETNEXTTABLE, 0x8001, 0));
  EXPECT_EQ(0, Send(QDM_GETNEXTTABLE, 0x8002, 0));
  EXPECT_EQ(0x8001, Send(QDM_GETNEXTTABLE, 0, 0x8000));  // only the tables nested in A
  EXPECT_EQ(0, Send(QDM_GETNEXTTABLE, 0x8001, 0x8000));
  ASSERT_EQ(TRUE, Send(QDM_SETTABLEID, 0x8000, 10));
  EXPECT_EQ(0, Send(QDM_GETNEXTTABLE, 10, 0));  // a user id answers 0
  EXPECT_EQ((10u << 16) | 0x8000u, static_cast<uint32_t>(Send(QDM_GETNEXTTABLE, 0, 0)));
}

TEST_F(TableMessages, CellsAreSelectedByRowAndColumn) {
  ASSERT_EQ(0x8000, Insert(2, 3));
  uint32_t all[4] = {0, 0, 0, 0};
  EXPECT_EQ(TRUE, Send(QDM_SELECTTABLECELLS, 0x8000, reinterpret_cast<LPARAM>(all)));
  EXPECT_EQ(std::make_pair(6, 0), Selection());
  uint32_t beyond[4] = {3, 1, 0, 0};
  EXPECT_EQ(0, Send(QDM_SELECTTABLECELLS, 0x8000, reinterpret_cast<LPARAM>(beyond)));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CANNOT_SELECT_CELL), TakeError());
  EXPECT_EQ(0, Send(QDM_SELECTTABLECELLS, 0x8009, reinterpret_cast<LPARAM>(all)));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CANNOT_SELECT_TABLE), TakeError());
  // Two cells of the second row: the row is known, the column is not.
  uint32_t row[4] = {2, 1, 2, 2};
  ASSERT_EQ(TRUE, Send(QDM_SELECTTABLECELLS, 0x8000, reinterpret_cast<LPARAM>(row)));
  EXPECT_EQ(std::make_pair(5, 3), Selection());
  int32_t cell[2] = {-1, -1};
  EXPECT_EQ(0x8000, Send(QDM_GETSELECTEDCELL, 2, reinterpret_cast<LPARAM>(cell)));
  EXPECT_EQ(2, cell[0]);
  EXPECT_EQ(0, cell[1]);
  EXPECT_EQ(0, Send(QDM_GETSELECTEDCELL, 4, 0));
}

TEST_F(TableMessages, NamesAreCopiedToEveryPartAndBack) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  EXPECT_EQ(0, Send(QDM_GETTABLENAME, 0x8000));
  ASSERT_EQ(TRUE, Send(QDM_SETTABLENAME, 0x8000, reinterpret_cast<LPARAM>(u"Prices")));
  auto name = reinterpret_cast<BSTR>(Send(QDM_GETTABLENAME, 0x8000));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(u"Prices"), std::u16string(name));
  SysFreeString(name);
  ASSERT_EQ(TRUE, Send(QDM_SETTABLENAME, 0x8000, 0));
  EXPECT_EQ(0, Send(QDM_GETTABLENAME, 0x8000));
}

}  // namespace
}  // namespace qdtest
