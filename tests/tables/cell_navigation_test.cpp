// The cell-array lookups, on arrays built by hand.
#include <gtest/gtest.h>

#include "tables/cell_array.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"
#include "tables/cell_array_builder.h"

namespace qdtest {
namespace {

using namespace qd;

// Row and column are not stored but follow from a cell's ordinal and the column count. Cell 5 of a
// table with 3 columns is in row (5 - 1) / 3 + 1 = 2 and column (5 - 1) % 3 + 1 = 2.
TEST(CellNavigation, RowAndColumnComeFromTheOrdinalAmongTheHandlesCells) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(7);
  const int16_t table = b.EmptyPart(block, 2, 3, 1);
  const CellRecord* cells = block->cells.data();
  struct Case {
    int index, row, column;
  };
  const Case cases[] = {{1, 1, 1}, {3, 1, 3}, {4, 2, 1}, {5, 2, 2}, {6, 2, 3}};
  for (const Case& c : cases) {
    TableInfo info{};
    int row = 0;
    int column = 0;
    // The column pointer comes before the row pointer.
    ASSERT_TRUE(GetCellRowColumn(cells, c.index, &info, &column, &row));
    EXPECT_EQ(c.row, row) << c.index;
    EXPECT_EQ(c.column, column) << c.index;
  }
  EXPECT_EQ(5, FindNthCellOfTable(cells, table, 5, 6));
  // The table has six cells, so a seventh is reported as 0, the index that no cell has.
  EXPECT_EQ(0, FindNthCellOfTable(cells, table, 7, 6));
}

TEST(CellNavigation, PositionsBelongToTheInnermostCellHoldingThem) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(20);
  // An outer 1 x 2 table: cell 1 holds "ab" and a nested 1 x 2 table, ending at 7; cell 2 at 8.
  const int16_t outer = b.Part(1, 2);
  const int16_t inner = b.Part(1, 2);
  // Records stand in text order with an enclosing cell before the cells nested in it, so the outer
  // table's two cells are records 1 and 4.
  b.Cell(block, outer, 1, 7);
  b.Cell(block, inner, 3, 4);
  b.Cell(block, inner, 5, 6);
  b.Cell(block, outer, 8, 8);
  const CellRecord* cells = block->cells.data();
  struct Case {
    int offset, innermost, outermost;
  };
  // Offsets count from 0 while first and last count from 1. Offset 3 is position 4, the end of
  // record 2; offset 6 is position 7, where only the outer cell is left; offset 8 lies behind both
  // tables and finds nothing.
  const Case cases[] = {{0, 1, 1}, {2, 2, 1}, {3, 2, 1}, {4, 3, 1}, {6, 1, 1}, {7, 4, 4}, {8, 0, 0}};
  for (const Case& c : cases) {
    const int found = FindCellAtPos(c.offset, cells, 4);
    EXPECT_EQ(c.innermost, found) << c.offset;
    if (found != 0) {
      EXPECT_EQ(c.outermost, FindOutermostCell(cells, found)) << c.offset;
    }
  }
  EXPECT_EQ(1, FindParentCell(cells, 3));
  EXPECT_EQ(0, FindParentCell(cells, 4));
  EXPECT_EQ(2, GetCellNestingDepth(2, cells));
  EXPECT_EQ(2, CountNestedCells(cells, 1, 4));
  EXPECT_TRUE(IsNestedInTable(cells, 3, outer));
  // The third argument is the number of steps. One step from record 1 passes over the two nested
  // cells to record 4, and no step stays where it is.
  EXPECT_EQ(4, NextCellOfTable(cells, 1, 1, 4));
  EXPECT_EQ(1, NextCellOfTable(cells, 1, 0, 4));
  // Past the handle's last cell the walk stops at the end of the array.
  EXPECT_EQ(0, NextCellOfTable(cells, 2, 2, 4));
  // The result packs the first cell into the low word and the last into the high word, here cells
  // 2 and 3.
  EXPECT_EQ(static_cast<uint32_t>(3 << 16 | 2), FindCellsInRange(cells, 3, 6, 4));
}

// A placeholder has first one greater than last, so no position can fall between them. Position 2
// therefore goes to the enclosing outer cell, even though the placeholder's last is 2. Its parent
// cannot be found by position either and is taken from the table it belongs to.
TEST(CellNavigation, APlaceholderHoldsNoPositionAndTakesItsTablesParent) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(10);
  const int16_t outer = b.Part(1, 1);
  const int16_t inner = b.Part(1, 2);
  b.Cell(block, outer, 1, 4);
  b.Cell(block, inner, 1, 1);
  b.Cell(block, inner, 3, 2, kCoveredFromLeft);  // a placeholder after the first nested cell
  const CellRecord* cells = block->cells.data();
  EXPECT_EQ(2, FindCellAtPos(0, cells, 3));
  EXPECT_EQ(1, FindCellAtPos(1, cells, 3));
  EXPECT_EQ(1, FindCellAtPos(2, cells, 3));
  EXPECT_EQ(1, FindParentCell(cells, 3));
}

TEST(CellNavigation, AHorizontalMergeOfThreeCellsIsWalkedToItsEndsAndBack) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(3);
  const int16_t table = b.Part(1, 3);
  b.Cell(block, table, 1, 1, kMergedRight);
  // The middle cell carries both flags: it is covered by the cell on its left and passes the merge
  // on to the one on its right.
  b.Cell(block, table, 3, 2, kMergedRight | kCoveredFromLeft);
  b.Cell(block, table, 4, 3, kCoveredFromLeft);
  const CellRecord* cells = block->cells.data();
  EXPECT_EQ(3, LastCellOfHorizontalMerge(cells, 1, 3));
  EXPECT_EQ(3, SkipCoveredCellsDown(cells, 1, 3, 3));
  EXPECT_EQ(3, MergeEndColumn(cells, 1, 1, 3, 3));
  // The column is passed in and out: the walk starts from column 3 and leaves the origin's column
  // here. A null row pointer is accepted.
  int column = 3;
  EXPECT_EQ(1, FindMergeOriginCell(cells, 3, 3, &column, nullptr));
  EXPECT_EQ(1, column);
  EXPECT_TRUE(IsMergedBeyond(cells, 1, 3, 3, 1));
  EXPECT_FALSE(IsMergedBeyond(cells, 2, 3, 3, 3));  // a placeholder owns nothing
}

// In a table of two columns the cell below is two records on, so the merged column is made of
// records 1, 3 and 5. Record 3 is not the last row, because record 5 under it is covered as well.
TEST(CellNavigation, AVerticalMergeEndsAtItsLastCoveredRow) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(6);
  const int16_t table = b.Part(3, 2);
  b.Cell(block, table, 1, 1);
  b.Cell(block, table, 2, 2);
  b.Cell(block, table, 4, 3, kCoveredFromAbove);
  b.Cell(block, table, 4, 4);
  b.Cell(block, table, 6, 5, kCoveredFromAbove);
  b.Cell(block, table, 6, 6);
  const CellRecord* cells = block->cells.data();
  EXPECT_EQ(3, MergeEndRow(cells, 1, 1, 3, 2, 6));
  EXPECT_FALSE(IsLastRowOfVerticalMerge(cells, 3, 2, 6));
  EXPECT_TRUE(IsLastRowOfVerticalMerge(cells, 5, 2, 6));
  int column = 1;
  int row = 3;
  // Two steps up, from record 5 over 3 to 1, bring the row from 3 to 1.
  EXPECT_EQ(1, FindMergeOriginCell(cells, 5, 2, &column, &row));
  EXPECT_EQ(1, row);
}

// Blocks of 6 characters: the first holds a 2 x 3 part ending at its end.
struct ChainCase {
  const char* what;
  uint16_t first_length;
  uint16_t next_columns;
  bool chained;
};

// The first part takes 2 * 3 = 6 positions. In a block of 6 it ends with the block and can go on
// in the next one; in a block of 7 a character follows it and breaks the chain.
TEST(TableParts, APartContinuesOnlyAtTheBlockEndWithTheSameColumns) {
  const ChainCase cases[] = {
      {"same columns, ends the block", 6, 3, true},
      {"other column count", 6, 4, false},
      {"one character after the last end mark", 7, 3, false},
  };
  for (const ChainCase& c : cases) {
    CellArrayBuilder b;
    CTextBlock* first = b.Block(c.first_length);
    CTextBlock* second = b.Block(static_cast<uint16_t>(c.next_columns));
    const int16_t p = b.EmptyPart(first, 2, 3, 1);
    const int16_t q = b.EmptyPart(second, 1, c.next_columns, 1);
    EXPECT_EQ(c.chained ? q : 0, NextPartOfTable(first, p)) << c.what;
    EXPECT_EQ(c.chained ? p : 0, PrevPartOfTable(second, q)) << c.what;
    // Counted from the second part, the rows include those of the part before it: 2 + 1 = 3.
    EXPECT_EQ(c.chained ? 3 : 1, CountTableRows(second, q, 1)) << c.what;
    // The lookup takes block and handle by pointer and moves both to the part where it finds the
    // cell. Row 3 is the first row of the second part, so column 2 there is record 2.
    CTextBlock* block = first;
    int16_t handle = p;
    const int found = FindCellByRowColumn(&block, &handle, 3, 2);
    EXPECT_EQ(c.chained ? 2 : 0, found) << c.what;
    if (c.chained) {
      EXPECT_EQ(second, block);
      EXPECT_EQ(q, handle);
    }
  }
}

TEST(TableParts, ANestedTableInTheLastCellDoesNotMislead) {
  // The part's records are not consecutive: the lookup must count.
  CellArrayBuilder b;
  CTextBlock* block = b.Block(9);
  const int16_t outer = b.Part(2, 1);
  const int16_t inner = b.Part(1, 2);
  // The outer table's cells are records 1 and 4. Taking row 2, column 1 as record 2 would land in
  // the nested table.
  b.Cell(block, outer, 1, 3);
  b.Cell(block, inner, 1, 1);
  b.Cell(block, inner, 2, 2);
  b.Cell(block, outer, 4, 4);
  CTextBlock* at = block;
  int16_t handle = outer;
  EXPECT_EQ(4, FindCellByRowColumn(&at, &handle, 2, 1));
  // Both variables are passed by pointer and may have been changed, so they are set again before
  // the next lookup.
  at = block;
  handle = inner;
  EXPECT_EQ(3, FindCellByRowColumn(&at, &handle, 1, 2));
}

// The parts touch, one covering positions 1 to 6 and the other 7 to 12. The flag and not the order
// decides which handle survives: the first part is flagged new, so its cells move to the later
// handle and its own record goes.
TEST(TableParts, AdjacentPartsMergeIntoTheOneNotFlaggedNew) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(12);
  const int16_t earlier = b.EmptyPart(block, 2, 3, 1, kTableNew);
  const int16_t later = b.EmptyPart(block, 2, 3, 7);
  EXPECT_TRUE(MergeTableParts(nullptr, block));
  for (const CellRecord& cell : block->cells) EXPECT_EQ(later, +cell.table_handle);
  TableInfo info{};
  ASSERT_TRUE(GetTableRecord(later, &info));
  EXPECT_EQ(4, +info.rows);
  EXPECT_EQ(12, TableCellCount(later));
  EXPECT_FALSE(GetTableRecord(earlier, &info));
}

TEST(TableParts, PartsWithOtherColumnsOrAGapStayApart) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(20);
  b.EmptyPart(block, 1, 3, 1);
  b.EmptyPart(block, 1, 4, 4);  // directly after, but 4 columns
  // The part before covers positions 4 to 7, so position 8 stays free between them.
  b.EmptyPart(block, 1, 4, 9);  // one character after the last end mark
  EXPECT_FALSE(MergeTableParts(nullptr, block));
  EXPECT_EQ(3, TableStoreCount());
}

// The position given only selects a row. Position 2 lies in the first row, where there is nothing
// to cut off; position 4 lies in the second, and the result is that row's first cell, record 3.
TEST(TableParts, SplittingBeforeARowAddsThePartFirst) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(6);
  const int16_t table = b.EmptyPart(block, 3, 2, 1);
  // Before the first row nothing changes.
  EXPECT_EQ(1, SplitTablePart(block, 2));
  EXPECT_EQ(1, TableStoreCount());
  EXPECT_EQ(3, SplitTablePart(block, 4));
  TableInfo kept{};
  ASSERT_TRUE(GetTableRecord(table, &kept));
  EXPECT_EQ(1, +kept.rows);
  // Records are indexed from 0 here, so this is the third one, the first to move. The rows from
  // the cut on get the new handle and the flag, while the row before it keeps the old handle.
  const int16_t moved = block->cells[2].table_handle;
  ASSERT_NE(table, moved);
  TableInfo info{};
  ASSERT_TRUE(GetTableRecord(moved, &info));
  EXPECT_EQ(2, +info.rows);
  EXPECT_EQ(kTableNew, +info.flags);
  EXPECT_EQ(table, +block->cells[1].table_handle);
}

TEST(TableStore, HandlesStartAtOneAndTheLowestFreeOneIsTakenAgain) {
  CellArrayBuilder b;
  const int16_t first = b.Part(1, 1);
  const int16_t second = b.Part(1, 1);
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, second);
  EXPECT_EQ(0x8000, PublicHandle(first));
  // Freeing handle 1 while 2 is still in use leaves a gap, which the next part must fill instead
  // of taking 3.
  ASSERT_EQ(kOk, ReleaseTableRecord(first, true));
  EXPECT_EQ(1, b.Part(1, 1));
  ASSERT_EQ(kOk, ReleaseTableRecord(1, true));
  ASSERT_EQ(kOk, ReleaseTableRecord(2, true));
  TableInfo info{};
  EXPECT_FALSE(GetTableRecord(1, &info));
  EXPECT_EQ(0, TableStoreCount());
}

TEST(TableStore, CellsLeavingAPartShrinkItsRowsUntilItGoes) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(12);
  const int16_t part = b.EmptyPart(block, 3, 4, 1);
  for (int gone = 1; gone <= 12; ++gone) {
    // The first record is deleted every time, as the rest move up.
    ASSERT_TRUE(DeleteCellRecords(block, 1, 1));
    TableInfo info{};
    const bool exists = GetTableRecord(part, &info);
    EXPECT_EQ(gone < 12, exists) << gone;
    // Eight of twelve cells are left, which is two rows of four. The table record itself lasts
    // until the twelfth cell is gone.
    if (gone == 4) {
      EXPECT_EQ(2, +info.rows);
    }
  }
  EXPECT_TRUE(block->cells.empty());
  EXPECT_EQ(0, TableStoreCount());
}

TEST(TableStore, EqualCellFormatsShareOneEntry) {
  CellArrayBuilder b;
  CellFormat format{};
  format.borders[kLeft] = 15;
  const int16_t a = CellArrayBuilder::Format(format);
  const int16_t c = CellArrayBuilder::Format(format);
  EXPECT_EQ(a, c);
  // The second request for an equal format raised a count instead of adding an entry, so one
  // release leaves the entry in place for the other user.
  EXPECT_EQ(2, CellFormatReferences(a));
  ASSERT_EQ(kOk, ReleaseCellFormat(a));
  EXPECT_EQ(1, CellFormatReferences(a));
}

TEST(CellArray, ADeletionThatKeepsTheEndMarkRemovesNoRecord) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(8);
  const int16_t table = b.Part(1, 2);
  b.Cell(block, table, 1, 4);  // "abc" and its mark
  b.Cell(block, table, 5, 5);
  // The range ends before offset 3, which is the cell's end mark; the letters go but the record
  // must stay.
  EXPECT_EQ(0, RemoveCellsInRange(block, 0, 3, 0));
  EXPECT_EQ(2, block->cell_count());
  // Offset 4 is the end mark of the second cell, so this time its record is removed, while the
  // table lives on with one cell.
  EXPECT_EQ(1, RemoveCellsInRange(block, 4, 5, 0));
  EXPECT_EQ(1, block->cell_count());
  TableInfo info{};
  ASSERT_TRUE(GetTableRecord(table, &info));
  EXPECT_EQ(1, TableCellCount(table));
}

TEST(CellArray, ShrinkingASharedEndLowersEveryLevelThatShares) {
  CellArrayBuilder b;
  CTextBlock* block = b.Block(5);
  const int16_t t1 = b.Part(1, 1);
  const int16_t t2 = b.Part(1, 1);
  const int16_t t3 = b.Part(1, 1);
  b.Cell(block, t1, 1, 5);
  b.Cell(block, t2, 1, 5);
  b.Cell(block, t3, 1, 5);
  // The walk starts at the innermost cell. All three levels end at position 5, so lowering only
  // that one would leave its parents reaching past the shortened text.
  ShrinkCellEndChain(block->cells.data(), 3);
  for (const CellRecord& cell : block->cells) EXPECT_EQ(4, +cell.last);
}

}  // namespace
}  // namespace qdtest

#include "layout/line_entry.h"
#include "tables/table_line_walkers.h"

namespace qdtest {
namespace {

TEST(TableLineWalkers, LinesAreWalkedToTheirCellRowAndTableStarts) {
  using namespace qd;
  // Line 1 outside; a table of one row: cell A (lines 2-3), cell B (line 4); a second row at 5.
  const uint32_t flags[] = {0, 0x1 | 0x10 | 0x40 | 0x1000, 0x1, 0x1 | 0x10, 0x1 | 0x10 | 0x40, 0};
  LineEntry lines[6] = {};
  for (int i = 0; i < 6; ++i) lines[i].cell_flags = flags[i];
  EXPECT_EQ(2, CellFirstLine(lines, 3));
  EXPECT_EQ(2, RowFirstLine(lines, 4));
  EXPECT_EQ(2, TableFirstLine(lines, 5));
  EXPECT_EQ(4, CellLastLine(lines, 2, 6));
  EXPECT_EQ(5, RowLastLine(lines, 2, 6));
}

}  // namespace
}  // namespace qdtest

#include "tables/cell_layout.h"

namespace qdtest {
namespace {

TEST(CellLayout, ANestedCellAtItsParentsEdgesReachesTheOuterTablesEdges) {
  using namespace qd;
  CellArrayBuilder b;
  CTextBlock* block = b.Block(4);
  CellFormat framed{};
  for (int i = 0; i < 4; ++i) {
    framed.borders[i] = 15;
    framed.margins[i] = 36;
  }
  const int16_t outer_format = CellArrayBuilder::Format(framed);
  const int16_t outer = b.Part(1, 2);
  const int16_t inner = b.Part(1, 2);
  b.Cell(block, outer, 1, 3, 0, 0, 4000, outer_format);
  const int16_t plain = CellArrayBuilder::Format(CellFormat{});
  // The nested table starts at 51, which is the outer cell's frame of 15 plus its margin of 36.
  b.Cell(block, inner, 1, 1, 0, 51, 1000, plain);
  b.Cell(block, inner, 2, 2, 0, 1051, 1000, plain);
  b.Cell(block, outer, 4, 4, 0, 4000, 4000, outer_format);
  CellLayoutInfo info{};
  ASSERT_EQ(2, GetCellLayoutInfo(block, 0, &info));
  EXPECT_EQ(0, info.x);  // moved out to the top-level cell's edge
  // The cell's left edge moved out by 51 while its right edge stayed, so 1000 + 51 = 1051. The
  // text start and the cell's own width keep their old values.
  EXPECT_EQ(1051, info.width);
  EXPECT_EQ(51, info.text_x);
  EXPECT_EQ(1000, info.own_width);
  EXPECT_EQ(kCellKeepColumnLeft, info.edge_flags & (kCellKeepColumnLeft | kCellKeepColumnRight));
  EXPECT_EQ(15 + 36, info.top_frame);  // the parent's top frame and margin
  // Row bounds are positions in the text and not record numbers: the nested row covers positions 1
  // to 2, though its records are 2 and 3.
  EXPECT_EQ(1, info.row_start);
  EXPECT_EQ(2, info.row_end);
  EXPECT_EQ(1, info.outer_row_start);
  EXPECT_EQ(4, info.outer_row_end);
  // The second nested cell reaches its parent's right edge, which is not the table's.
  ASSERT_EQ(3, GetCellLayoutInfo(block, 1, &info));
  EXPECT_EQ(4000 - 1051, info.width);
  EXPECT_EQ(0u, info.edge_flags & kCellKeepColumnRight);
  // A top-level cell of the last column keeps the column's right edge.
  ASSERT_EQ(4, GetCellLayoutInfo(block, 3, &info));
  EXPECT_EQ(kCellKeepColumnRight, info.edge_flags);
  // Frame and margin are taken off on both sides: 4000 - 2 * 51 = 3898.
  EXPECT_EQ(4000 - 2 * (15 + 36), info.text_width);
  EXPECT_EQ(0, GetCellLayoutInfo(block, 4, &info));
  // A cell whose format is not in the store is reported, its record left incomplete.
  block->cells[0].format_id = 99;
  ErrorCode error = kOk;
  // Offset 2 is the outer cell's own end mark, so record 1 is the one found. Its index is still
  // returned, and only the error value tells that the format was missing.
  EXPECT_EQ(1, GetCellLayoutInfo(block, 2, &info, &error));
  EXPECT_EQ(kCellDataMissing, error);
}

}  // namespace
}  // namespace qdtest
