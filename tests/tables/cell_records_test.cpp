// Cell records in a real text block: inserting the records of a new table, and giving a
// nested cell that shares its parent's end mark a mark of its own.
#include <gtest/gtest.h>

#include "store/store_fixture.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/table_insertion.h"
#include "tables/table_store.h"

namespace qd::testing_store {
namespace {

class CellRecordsTest : public StoreTest {
 protected:
  void TearDown() override {
    StoreTest::TearDown();
    ResetTableStores();
  }
  int16_t Part(uint16_t rows, uint16_t columns) {
    const uint32_t handle = AddTableRecord(TableInfo{rows, columns, 0, 0, nullptr});
    EXPECT_LE(handle, 0xFFFFu);
    return static_cast<int16_t>(handle);
  }
};

TEST_F(CellRecordsTest, ANewTablesRecordsTakeAbsoluteXInsideTheirCell) {
  // One outer cell holding only its end mark, then the nested table's four marks before it.
  ASSERT_EQ(kOk, Insert(first(), 0, u"\n"));
  CellDescription framed{};
  framed.width = 5000;
  framed.format.borders[kLeft] = 20;
  framed.format.margins[kLeft] = 100;
  int index = 0;
  const int16_t outer = Part(1, 1);
  ASSERT_EQ(kOk, InsertCellRecord(first(), 1, 1, 0, outer, framed, 65535, true, nullptr, nullptr, nullptr, &index));
  first()->cells[0].x = 700;
  bool joined = false;
  CellDescription plain{};
  InitDefaultCellDescription(&plain);
  plain.width = 1000;
  const int16_t inner = Part(2, 2);
  ASSERT_EQ(kOk, InsertTableText(nullptr, instance(), inner, first(), 0, plain, TableInfo{2, 2, 0, 0, nullptr}, &joined));
  EXPECT_FALSE(joined);
  ASSERT_EQ(5u, first()->cells.size());
  EXPECT_EQ(1, first()->cells[0].first + 0);
  EXPECT_EQ(5, first()->cells[0].last + 0);
  for (uint32_t i = 1; i <= 4; ++i) {
    const CellRecord& cell = first()->cells[i];
    EXPECT_EQ(inner, cell.table_handle + 0);
    EXPECT_EQ(i, cell.first + 0u);
    EXPECT_EQ(i, cell.last + 0u);
    EXPECT_EQ(700 + 20 + 100 + static_cast<int32_t>((i - 1) % 2) * 1000, cell.x + 0) << i;
  }
  EXPECT_EQ(4, TableCellCount(inner));
  ExpectWhole();
}

TEST_F(CellRecordsTest, ASharedEndMarkIsSeparatedByOneParagraphMark) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"a\n"));
  CellDescription plain{};
  int index = 0;
  ASSERT_EQ(kOk, InsertCellRecord(first(), 1, 2, 0, Part(1, 1), plain, 65535, false, nullptr, nullptr, nullptr, &index));
  index = 2;
  ASSERT_EQ(kOk, InsertCellRecord(first(), 1, 2, 0, Part(1, 1), plain, 65535, false, nullptr, nullptr, nullptr, &index));
  EXPECT_EQ(2, FindNestedCellSharingEnd(first()->cells.data(), 1, 2));
  EXPECT_TRUE(SeparateSharedCellEnd(instance(), first(), 1));
  EXPECT_EQ(u"a\n\n", DocumentText());
  EXPECT_EQ(3, first()->cells[0].last + 0);
  EXPECT_EQ(2, first()->cells[1].last + 0);
  EXPECT_FALSE(SeparateSharedCellEnd(instance(), first(), 1));
  ExpectWhole();
}

// Every allocation of an insertion failed in turn, once and for good: the insertion either
// succeeds or leaves the text and the cells as they were and its part gone.
TEST_F(CellRecordsTest, AFailedInsertionLeavesNothingBehind) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"ab\n"));
  CellDescription plain{};
  InitDefaultCellDescription(&plain);
  for (const bool persistent : {false, true}) {
    for (unsigned nth = 1; nth <= 12; ++nth) {
      const int16_t handle = Part(3, 2);
      bool joined = false;
      store_testing::FailAllocations(nth, persistent);
      const ErrorCode rc = InsertTableText(nullptr, instance(), handle, first(), 3, plain,
                                           TableInfo{3, 2, 0, 0, nullptr}, &joined);
      store_testing::FailAllocations(0, false);
      if (rc == kOk) {
        EXPECT_EQ(9, first()->length + 0);
        EXPECT_EQ(6u, first()->cells.size());
        ASSERT_EQ(kOk, Delete(first(), 9, 6));
      } else if (FindTableHandle(0, handle) != 0) {
        // The text store refused the text before any record was made; the caller gives the part back.
        EXPECT_EQ(6, TableCellCount(handle));
        ASSERT_EQ(kOk, ReleaseTableRecord(handle, true));
      }
      EXPECT_EQ(u"ab\n", DocumentText()) << nth << persistent;
      EXPECT_TRUE(first()->cells.empty()) << nth << persistent;
      EXPECT_EQ(0, TableStoreCount()) << nth << persistent;
      ExpectWhole();
    }
  }
}

}  // namespace
}  // namespace qd::testing_store
