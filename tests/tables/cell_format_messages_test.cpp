// The cell format messages: reading with mixed markers, setting geometry and formats, cell
// ranges and texts.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/cell_separators.h"
#include "tables/formula_module_absence.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

class CellFormats : public TableTest {
 protected:
  // Fills a request that changes nothing: -1 for lengths, 0x80000000 for colours and 255 for the
  // byte values mean "leave as is" when setting. A test then sets only the fields it is about. The
  // memset comes first so that the remaining fields, the formula among them, start at zero.
  static QDCELLFORMATPARAMS Unchanged(int16_t size, uint16_t row, uint16_t column) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = size;
    p.row = row;
    p.column = column;
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = 0x80000000;
    p.vertical_alignment = 255;
    p.minimum_height = -1;
    p.value_type = 255;
    return p;
  }
  LRESULT Set(uint32_t table, QDCELLFORMATPARAMS* p) { return Send(QDM_SETCELLFORMAT, table, reinterpret_cast<LPARAM>(p)); }
  LRESULT Get(uint32_t table, QDCELLFORMATPARAMS* p) { return Send(QDM_GETCELLFORMAT, table, reinterpret_cast<LPARAM>(p)); }
};

// Row 0 and column 0 address the whole table. The second call touches only the background of cell
// 2, 2, so the frames stay common to the four cells while the background becomes mixed and reads
// as its marker.
TEST_F(CellFormats, AWholeTableReadsItsCommonFramesAndAMixedBackground) {
  ASSERT_EQ(0x8000, Insert(2, 2));
  QDCELLFORMATPARAMS all = Unchanged(42, 0, 0);
  for (int i = 0; i < 4; ++i) all.borders[i] = 15;
  all.background = 0x00FF0000;
  ASSERT_EQ(TRUE, Set(0x8000, &all));
  QDCELLFORMATPARAMS one = Unchanged(42, 2, 2);
  one.background = 0x000000FF;
  ASSERT_EQ(TRUE, Set(0x8000, &one));
  QDCELLFORMATPARAMS read = Unchanged(136, 0, 0);
  ASSERT_EQ(TRUE, Get(0x8000, &read));
  EXPECT_EQ(15, +read.borders[0]);
  EXPECT_EQ(15, +read.borders[3]);
  // No call here sets a margin, so 36 is what the cells have from the insertion.
  EXPECT_EQ(36, +read.margins[0]);
  EXPECT_EQ(0x80000000u, +read.background);
  EXPECT_EQ(-1, +read.x);  // the columns start at different places
  EXPECT_EQ(0, +read.value_type);
  QDCELLFORMATPARAMS single = Unchanged(42, 1, 1);
  ASSERT_EQ(TRUE, Get(0x8000, &single));
  EXPECT_EQ(0x00FF0000u, +single.background);
  EXPECT_EQ(0, +single.x);
}

TEST_F(CellFormats, BadSizesAndMissingTablesAreRefused) {
  ASSERT_EQ(0x8000, Insert(1, 1));
  QDCELLFORMATPARAMS p = Unchanged(40, 0, 0);
  EXPECT_EQ(0, Get(0x8000, &p));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_BAD_CELLFORMAT_SIZE), TakeError());
  EXPECT_EQ(0, Set(0x8000, &p));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_BAD_CELLFORMAT_SIZE_SET), TakeError());
  // With a valid size the calls get as far as looking up the table, and only then can the missing
  // table be the error.
  p.size = 42;
  EXPECT_EQ(0, Get(0x8003, &p));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CELLFORMAT_NO_TABLE), TakeError());
  EXPECT_EQ(0, Set(0x8003, &p));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_SETCELLFORMAT_NO_TABLE), TakeError());
}

TEST_F(CellFormats, AWiderColumnMovesTheCellsAfterItOnly) {
  ASSERT_EQ(0x8000, Insert(1, 3));
  const std::vector<qd::CellRecord> before = Cells();
  QDCELLFORMATPARAMS p = Unchanged(42, 1, 2);
  p.width = 2000;
  ASSERT_EQ(TRUE, Set(0x8000, &p));
  const std::vector<qd::CellRecord> after = Cells();
  // Only the cell after the changed one shifts, by the difference between the new and the old
  // width; its own width stays.
  const int32_t d = 2000 - before[1].width;
  EXPECT_EQ(+before[0].x, +after[0].x);
  EXPECT_EQ(+before[0].width, +after[0].width);
  EXPECT_EQ(2000, +after[1].width);
  EXPECT_EQ(before[2].x + d, +after[2].x);
  EXPECT_EQ(+before[2].width, +after[2].width);
}

TEST_F(CellFormats, AFormulaIsRefusedWithoutTheFormulaModule) {
  // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement,
  // before the message is sent.
  FormulaModuleAbsent absent;
  ASSERT_EQ(0x8000, Insert(1, 1));
  QDCELLFORMATPARAMS p = Unchanged(136, 1, 1);
  p.formula = SysAllocString(u"A1+1");
  EXPECT_EQ(0, Set(0x8000, &p));
  EXPECT_EQ(QDERR_PUBLIC(9 | 0x740), TakeError());
  // The call fails but still writes into the caller's structure, where the formula error is found.
  EXPECT_EQ(1, +p.formula_error);
  // The string stays with the caller, who frees it after the call.
  SysFreeString(p.formula);
}

TEST_F(CellFormats, CellTextIsReadAndReplaced) {
  ASSERT_EQ(0x8000, Insert(1, 2));
  QDCELLTEXT text{1, 2, u"12\r\n34"};
  ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, 0x8000, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(std::make_pair(2, 6), CellRange(0x8000, 1, 2));
  // The row goes into the low word and the column into the high word. The shift binds tighter than
  // the or, so this is 1 | (2 << 16) = 0x20001. The returned memory belongs to the caller, who
  // must unlock and free it.
  auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETCELLTEXT, 0x8000, 1 | 2 << 16));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::u16string(u"12\r\n34"), std::u16string(static_cast<const char16_t*>(GlobalLock(block))));
  GlobalUnlock(block);
  GlobalFree(block);
  // An empty cell still yields a block, holding just the terminator. A null result is kept for a
  // cell that does not exist, such as column 3 below.
  auto empty = reinterpret_cast<HGLOBAL>(Send(QDM_GETCELLTEXT, 0x8000, 1 | 1 << 16));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(u'\0', *static_cast<const char16_t*>(GlobalLock(empty)));
  GlobalUnlock(empty);
  GlobalFree(empty);
  EXPECT_EQ(0, Send(QDM_GETCELLTEXT, 0x8000, 1 | 3 << 16));
  EXPECT_EQ(QDERR_PUBLIC(QDERR_CELLTEXT_NO_CELL), TakeError());
}

// Both separators trade places in a single pass, 1,000.5 becoming 1.000,5; replacing one after the
// other would turn them all into the same character.
TEST(CellSeparators, OnlyACommaDecimalSeparatorSwaps) {
  struct Case {
    const char16_t* text;
    char16_t decimal;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"1.5", u',', u"1,5"},
      {u"1,000.5", u',', u"1.000,5"},
      {u"1.5", u'.', u"1.5"},  // under '.' with ',' or a space as thousands separator alike
      {u"a.b", u',', u"a.b"},  // no digit: left alone
  };
  for (const Case& c : cases) {
    // The swap works in place, so each case needs a writable copy of its literal.
    std::u16string text(c.text);
    (void)qd::SwapSeparatorsInText(text.data(), static_cast<int>(text.size()), c.decimal);
    EXPECT_EQ(std::u16string(c.expected), text);
  }
}

}  // namespace
}  // namespace qdtest
