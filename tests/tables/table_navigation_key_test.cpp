// Tab and Enter in table cells, and making room before a table is pasted into a cell.
#include <gtest/gtest.h>

#include <memory>

#include "core/editor_instance.h"
#include "tables/cell_array_builder.h"
#include "tables/table_fixture.h"
#include "tables/table_parts.h"
#include "tables/table_paste.h"

namespace qdtest {
namespace {

// Types Tab, Shift+Tab and Enter into a table of one row and three columns, whose end marks lie at
// offsets 0, 1 and 2. Moving between cells happens at once, while a new row or a split is only
// posted to the editor, so the tests take the message off the queue and find the text unchanged.
// The paste test needs no window: it builds a block by hand and calls the preparation directly.
class TableKeys : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    SetFocus(editor_);
    ASSERT_EQ(0x8000, Insert(1, 3));
  }
};

TEST_F(TableKeys, TabSkipsACoveredCell) {
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // Only the flags are set, so the covered cell keeps its mark at offset 1. Tab from offset 0
    // must pass over it to offset 2.
    instance->first_block->cells[0].merge_flags = qd::kMergedRight;
    instance->first_block->cells[1].merge_flags = qd::kCoveredFromLeft;
  });
  Caret(0);
  Type(u"\t");
  EXPECT_EQ(std::make_pair(2, 2), Selection());
  EXPECT_EQ(3, Length());
}

TEST_F(TableKeys, TabInTheLastCellAsksForARowBelow) {
  Caret(2);
  Type(u"\t");
  // Taking the message off the queue keeps it from being carried out, so the length below is still
  // 3.
  const MSG posted = TakePosted(QDM_INSERTTABLEROWS);
  EXPECT_EQ(static_cast<UINT>(QDM_INSERTTABLEROWS), posted.message);
  EXPECT_EQ(2u, posted.wParam);
  EXPECT_EQ(1, posted.lParam);
  EXPECT_EQ(3, Length());
}

TEST_F(TableKeys, ShiftTabInTheFirstCellChangesNothing) {
  Caret(0);
  Type(u"\t", QDMOD_SHIFT);
  EXPECT_EQ(std::make_pair(0, 0), Selection());
  EXPECT_EQ(3, Length());
  EXPECT_EQ(0u, TakePosted(QDM_INSERTTABLEROWS).message);
  Caret(2);
  Type(u"\t", QDMOD_SHIFT);
  EXPECT_EQ(std::make_pair(1, 1), Selection());
}

TEST_F(TableKeys, EnterAtTheDocumentStartAsksForASplitAbove) {
  Caret(0);
  Type(u"\n");
  const MSG posted = TakePosted(QDM_SPLITTABLE);
  EXPECT_EQ(static_cast<UINT>(QDM_SPLITTABLE), posted.message);
  EXPECT_EQ(1u, posted.wParam);
  EXPECT_EQ(0, posted.lParam);
  EXPECT_EQ(3, Length());
  // Anywhere else Enter is typed into the cell.
  Caret(1);
  Type(u"\n");
  EXPECT_EQ(4, Length());
  EXPECT_EQ(0u, TakePosted(QDM_SPLITTABLE).message);
}

// A 2 x 1 table whose cells have the text width given, the caret in its second row.
struct PasteCase {
  // Width left for text in the cell, without its side margins.
  int32_t text_width;
  uint32_t expected;
  bool split;
};

TEST(TablePaste, ATooWideTableSplitsTheTableBeforeTheCaretsRow) {
  // The table to paste is 5000 wide: it fits in 6000 and is pasted in place, but not in 3000, so
  // the table is split first.
  const PasteCase cases[] = {{6000, qd::kPasteInPlace, false}, {3000, qd::kPasteAfterSplit, true}};
  for (const PasteCase& c : cases) {
    CellArrayBuilder b;
    qd::CTextBlock* block = b.Block(2);
    qd::CellFormat format{};
    format.margins[qd::kLeft] = format.margins[qd::kRight] = 36;
    const int16_t id = CellArrayBuilder::Format(format);
    const int16_t table = b.Part(2, 1);
    // The two margins of 36 are added, so that exactly the text width of the case is left.
    b.Cell(block, table, 1, 1, 0, 0, c.text_width + 72, id);
    b.Cell(block, table, 2, 2, 0, 0, c.text_width + 72, id);
    auto instance = std::make_unique<qd::CEditorInstance>();
    *instance = qd::CEditorInstance{};
    instance->first_block = block;
    instance->caret.block = block;
    instance->anchor.block = block;
    // Offset 0 is the mark of the first row and offset 1 that of the second, so the split falls
    // between the two records.
    instance->caret.offset = instance->anchor.offset = 1;
    EXPECT_EQ(c.expected, qd::PrepareTablePasteForWidth(instance.get(), 5000)) << c.text_width;
    // After a split the second row's record carries the handle of another part; the caret's offset
    // stays as it was.
    EXPECT_EQ(c.split, block->cells[1].table_handle != table) << c.text_width;
    EXPECT_EQ(1, +instance->caret.offset);
  }
}

}  // namespace
}  // namespace qdtest
