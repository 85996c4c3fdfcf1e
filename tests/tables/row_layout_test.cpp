// Row layout seen through the character boxes a host reads: cells of a row side by side,
// rows below each other, minimum heights, vertical alignment and the line after a table.
#include <gtest/gtest.h>

#include <cstring>

#include "core/geometry_queries.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

class RowLayout : public TableTest {
 protected:
  struct Box {
    int32_t y;  // the line's document y
    RECT box;   // relative to the line's top
  };
  Box At(int32_t position) {
    qd::CharRectRequest request{};
    request.position = position;
    const auto y = static_cast<int32_t>(Send(QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request)));
    return {y, request.box};
  }
  // 0-based positions of a cell's first character and of its end mark.
  int32_t CellStart(int row, int column) { return CellRange(0x8000, row, column).first - 1; }
  int32_t CellEnd(int row, int column) { return CellRange(0x8000, row, column).second; }
  // Typed into the empty cell (the pass after typing lays out only what changed); a line
  // feed ends a paragraph.
  void Text(int row, int column, const char16_t* text) {
    Caret(CellStart(row, column));
    Type(text);
  }
  void Format(int row, int column, int16_t minimum_height, uint8_t alignment) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.row = static_cast<uint16_t>(row);
    p.column = static_cast<uint16_t>(column);
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = 0x80000000;
    p.vertical_alignment = alignment;
    p.minimum_height = minimum_height;
    p.value_type = 255;
    ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&p)));
  }
  int32_t RowHeight() { return At(CellStart(2, 1)).y - At(CellStart(1, 1)).y; }
};

TEST_F(RowLayout, CellsOfARowStandSideBySideAndRowsFollowEachOther) {
  ASSERT_EQ(0x8000, Insert(2, 3));
  Text(1, 1, u"one\ntwo\nthree");
  const int32_t top = At(CellStart(1, 1)).y;
  EXPECT_EQ(top, At(CellStart(1, 2)).y);
  EXPECT_EQ(top, At(CellStart(1, 3)).y);
  const int32_t third = At(CellEnd(1, 1) - 1).y;
  EXPECT_GT(third, top);
  // Row 2 starts below the lowest line of row 1, its cells again at one height.
  EXPECT_GT(At(CellStart(2, 1)).y, third);
  EXPECT_EQ(At(CellStart(2, 1)).y, At(CellStart(2, 3)).y);
}

TEST_F(RowLayout, AMinimumHeightHoldsTheRowOpenAndTallerTextGrowsIt) {
  ASSERT_EQ(0x8000, Insert(2, 2));
  const int32_t plain = RowHeight();
  Format(1, 1, 1440, 0);
  EXPECT_EQ(1440, RowHeight());
  EXPECT_LT(plain, 1440);
  Text(1, 2, u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  EXPECT_GT(RowHeight(), 1440);
}

TEST_F(RowLayout, BottomAndCentredCellsMoveDownByTheFreeSpace) {
  struct Case {
    uint8_t alignment;
    int divisor;
  };
  for (const Case& c : {Case{2, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.alignment);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_EQ(0x8000, Insert(2, 2));
    Text(1, 1, u"one\ntwo\nthree");
    const Box top_before = At(CellStart(1, 2));
    Format(1, 2, -1, c.alignment);
    const Box moved = At(CellStart(1, 2));
    const Box first = At(CellStart(1, 1));
    const int32_t row = RowHeight();
    // The cell's one line was as high as row 1's first line; the free space is the rest.
    (void)row;
    EXPECT_EQ(moved.y, first.y);
    const int32_t shift = moved.box.top - top_before.box.top;
    EXPECT_GT(shift, 0);
    const int32_t full = At(CellEnd(1, 1) - 1).y - first.y;  // two lines of text
    EXPECT_EQ(full / c.divisor, shift);
  }
}

TEST_F(RowLayout, EnterTypedInACellKeepsItsRowTogether) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  Text(1, 1, u"x");
  Type(u"\n");
  Type(u"y");
  const int32_t top = At(CellStart(1, 1)).y;
  EXPECT_EQ(top, At(CellStart(1, 2)).y);
  const int32_t second = At(CellEnd(1, 1) - 1).y;
  EXPECT_GT(second, top);
  EXPECT_GT(At(CellEnd(1, 2) + 1).y, second);
}

TEST_F(RowLayout, CellTextSetByMessageIsLaidOutInItsRow) {
  ASSERT_EQ(0x8000, Insert(2, 2));
  QDCELLTEXT record{1, 1, reinterpret_cast<const WCHAR*>(u"one\r\ntwo\r\nthree")};
  ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, 0x8000, reinterpret_cast<LPARAM>(&record)));
  const int32_t top = At(CellStart(1, 1)).y;
  EXPECT_EQ(top, At(CellStart(1, 2)).y);
  EXPECT_GT(At(CellStart(2, 1)).y, At(CellEnd(1, 1) - 1).y);
  EXPECT_GT(At(CellEnd(1, 1) - 1).y, top);
}

TEST_F(RowLayout, CellsOfANestedRowAlignToTheNestedRowsLowestLine) {
  struct Case {
    uint8_t alignment;
    int divisor;
  };
  for (const Case& c : {Case{2, 1}, Case{1, 2}}) {
    SCOPED_TRACE(c.alignment);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ASSERT_EQ(0x8000, Insert(1, 1));
    Caret(0);
    const auto nested = static_cast<uint32_t>(Insert(1, 2));
    ASSERT_NE(0x8000u, nested);
    Caret(CellRange(nested, 1, 1).first - 1);
    Type(u"one\ntwo\nthree");
    const int32_t second = CellRange(nested, 1, 2).first - 1;
    const Box before = At(second);
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.row = 1;
    p.column = 2;
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = 0x80000000;
    p.vertical_alignment = c.alignment;
    p.minimum_height = -1;
    p.value_type = 255;
    ASSERT_EQ(TRUE, Send(QDM_SETCELLFORMAT, nested, reinterpret_cast<LPARAM>(&p)));
    const Box after = At(second);
    const int32_t first = At(CellRange(nested, 1, 1).first - 1).y;
    const int32_t full = At(CellRange(nested, 1, 1).second - 1).y - first;  // two lines of text
    ASSERT_GT(full, 0);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(full / c.divisor, after.box.top - before.box.top);
  }
}

TEST_F(RowLayout, TheCaretStandsWhereAlignmentMovedItsLine) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  Text(1, 1, u"one\ntwo\nthree");
  Format(1, 2, -1, 2);
  // The caret at the end of "three", then in the bottom-aligned cell beside it, whose one
  // line stands as low; typing lays the row out again with the caret in it.
  Caret(CellEnd(1, 1) - 1);
  const auto low = static_cast<uint32_t>(Send(QDM_GETCARETPOS, 0, 0));
  Caret(CellStart(1, 2));
  Send(WM_CHAR, u't', 0);
  EXPECT_EQ(low >> 16, static_cast<uint32_t>(Send(QDM_GETCARETPOS, 0, 0)) >> 16);
}

TEST_F(RowLayout, TheLineAfterATableStartsBelowItsLastRow) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  Text(1, 1, u"one\ntwo\nthree");
  const int32_t end = CellEnd(1, 2);
  const int32_t after = At(end + 1).y;
  const int32_t third = At(CellEnd(1, 1) - 1).y;
  EXPECT_GT(after, third);
  EXPECT_EQ(At(CellStart(1, 1)).y, At(CellStart(1, 2)).y);
}

}  // namespace
}  // namespace qdtest

namespace qdtest {
namespace {

using RowExtentProc = BOOL (*)(HWND, INT, BOOL, INT, INT*, INT*);
using RowEndLineProc = INT (*)(HWND, INT);

TEST_F(RowLayout, ACellReachesItsLinesAndItsRowTheLowestCellsLines) {
  ASSERT_EQ(0x8000, Insert(2, 2));
  Text(1, 1, u"one\ntwo\nthree");
  auto extent = Export<RowExtentProc>("QDTestRowContentExtent");
  auto end_line = Export<RowEndLineProc>("QDTestRowEndLine");
  ASSERT_NE(extent, nullptr);
  ASSERT_NE(end_line, nullptr);
  const int32_t row_top = At(CellStart(1, 1)).y;
  const int32_t next_row = At(CellStart(2, 1)).y;
  INT top = -1, bottom = -1;
  ASSERT_TRUE(extent(editor_, 2, FALSE, 0, &top, &bottom)) << "cell (1, 2) alone";
  EXPECT_EQ(top, row_top);
  EXPECT_LT(bottom, next_row) << "one line of three";
  EXPECT_GT(bottom, top);
  ASSERT_TRUE(extent(editor_, 2, TRUE, 0, &top, &bottom)) << "its whole row";
  EXPECT_EQ(top, row_top);
  EXPECT_EQ(bottom, next_row) << "the next row starts below the row's lowest line";
  top = bottom = -1;
  EXPECT_FALSE(extent(editor_, 9, TRUE, 0, &top, &bottom)) << "no such cell";
  EXPECT_EQ(top, -1);
  // Cell (1, 1) takes lines 1 to 3 and cell (1, 2) line 4, which ends the row.
  EXPECT_EQ(end_line(editor_, 1), 4);
  EXPECT_EQ(end_line(editor_, 4), 4);
  EXPECT_EQ(end_line(editor_, 5), 6) << "the second row's end";
}

}  // namespace
}  // namespace qdtest
