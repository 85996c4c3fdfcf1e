// The table editing messages: column boundaries, what can be done now, attributes and frame
// lines of the selected cells, and what the laid-out lines say about tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qdwin/test_gdi.h"
#include "qdwin/test_user.h"
#include "tables/cell_format.h"
#include "tables/formula_module_absence.h"
#include "tables/table_attribute_record.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

// Sends table messages to a live editor window and checks three things: the answer, the cell
// records or laid-out lines read back, and what undo restores. A test inserts a table, then places
// the caret or selects cells, because many of these messages name no table and work where the
// selection stands. The second fixture builds on the first and drags column borders, through an
// exported test entry or real mouse messages. Widths and positions are in twips, while mouse
// points are in pixels.
constexpr uint32_t kTable = 0x8000;

// Matches the 16-byte entry that the column messages exchange, so whole arrays are copied in and
// out of it. The text edges lie inside the margins: a second column from 1000 to 2000 with margins
// of 36 has its text end at 1964.
struct Entry {
  int32_t left, right, text_left, text_right;
};

// Packed because bits sits at offset 2; the sizes add up to 2 + 4 + 1 + 1 + 12 + 12 + 6 = 38.
// EXPECT_EQ takes its arguments by reference, which a packed field can't give, so tests read the
// fields through unary plus, which makes a copy.
struct LineInfo {
  uint16_t unused;
  uint32_t bits;
  uint8_t request;
  uint8_t unused2;
  // Lines are counted from 0, and last is inclusive. Entry 0 is the range of the cell's own lines:
  // a first cell of three lines gives 0 and 2.
  int32_t first[3];
  int32_t last[3];
  int16_t row, column, table;
} __attribute__((packed));
static_assert(sizeof(LineInfo) == 38);

// Helpers that choose a target in the table and read its state back. They work on kTable, so a
// test has to insert its table before it uses them.
class TableEditMessages : public TableTest {
 protected:
  // One description serves for the whole table: each column gets the same width, so two columns at
  // the default reach from 0 to 2000. The answer is the new table's identifier, which tests
  // compare with kTable before going on.
  LRESULT InsertNarrow(uint16_t rows, uint16_t columns, int32_t width = 1000) {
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
  // Rows and columns count from 1, and both corners are included. A failed ASSERT here leaves only
  // this helper; the calling test runs on.
  void SelectCells(int row, int column, int last_row, int last_column) {
    int32_t values[4] = {row, column, last_row, last_column};
    ASSERT_NE(0, Send(QDM_SELECTTABLECELLS, kTable, reinterpret_cast<LPARAM>(values)));
  }
  // Puts the caret just before the cell's end mark, a position that exists in an empty cell too.
  void CaretIn(int row, int column) { Caret(CellRange(kTable, row, column).second); }
  // The answer is a global memory block the caller must free: a 16-bit count, two bytes that are
  // skipped, then the entries from byte 4. With no block the result is an empty vector, so callers
  // check the size before indexing.
  std::vector<Entry> Columns() {
    const auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETTABLECOLUMNS, 0, 0));
    std::vector<Entry> out;
    if (block == nullptr) return out;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    int16_t n = 0;
    std::memcpy(&n, bytes, 2);
    out.resize(static_cast<size_t>(n));
    std::memcpy(out.data(), bytes + 4, sizeof(Entry) * out.size());
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
  }
  // Takes a 0-based cell index, counted row by row. Only borders and margins are carried over; the
  // other fields of the result stay zero and say nothing about the cell.
  qd::CellFormat FormatOf(size_t cell) {
    qd::CellFormat f{};
    const qd::CellRecord c = Cells()[cell];
    QDCELLFORMATPARAMS p{};
    p.size = 42;
    CellPositionOf(cell, &p.row, &p.column);
    EXPECT_EQ(TRUE, Send(QDM_GETCELLFORMAT, kTable, reinterpret_cast<LPARAM>(&p)));
    std::memcpy(f.borders, p.borders, sizeof(f.borders));
    std::memcpy(f.margins, p.margins, sizeof(f.margins));
    (void)c;
    return f;
  }
  // Turns a row-by-row index into the 1-based row and column the messages expect. The high half of
  // Size is the column count: with 2 columns, cell 3 gives row 3 / 2 + 1 = 2 and column 3 % 2 + 1
  // = 2.
  void CellPositionOf(size_t cell, WORD* row, WORD* column) {
    const uint32_t columns = Size(kTable) >> 16;
    *row = static_cast<WORD>(cell / columns + 1);
    *column = static_cast<WORD>(cell % columns + 1);
  }
  // Fills the record with values that no real setting uses, so a test can set one field and have
  // the message act on that one alone. Zero would not do, since 0 is a real width, margin or
  // height.
  static qd::TableAttributeRecord Unset() {
    qd::TableAttributeRecord a{};
    a.size = 49;
    a.frame_width = -1;
    a.cell_margin = -1;
    a.background_color = 0x80000000;
    a.frame_color = 0x80000000;
    a.vertical_alignment = 255;
    a.minimum_height = -1;
    a.value_type = 255;
    return a;
  }
};

TEST_F(TableEditMessages, ColumnBoundariesAreReadSetCheckedAndUndone) {
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  // The column messages carry no table identifier; the caret tells them which table is meant.
  CaretIn(2, 2);
  std::vector<Entry> columns = Columns();
  ASSERT_EQ(2u, columns.size());
  EXPECT_EQ(0, columns[0].left);
  EXPECT_EQ(1000, columns[0].right);
  EXPECT_EQ(36, columns[0].text_left);
  EXPECT_EQ(1964, columns[1].text_right);
  const int before = Log().Count(WM_NOTIFY, QDN_TABLECHANGED);
  // Column 2 starts at 1001 while column 1 ends at 1000. Neighbours must share their boundary
  // exactly, so the whole call is refused.
  Entry gap[2] = {{0, 1000, 0, 0}, {1001, 2000, 0, 0}};
  EXPECT_EQ(0, Send(QDM_SETTABLECOLUMNS, 2, reinterpret_cast<LPARAM>(gap)));
  Entry wide[2] = {{0, 1500, 0, 0}, {1500, 3000, 0, 0}};
  EXPECT_EQ(2, Send(QDM_SETTABLECOLUMNS, 2, reinterpret_cast<LPARAM>(wide)));
  // The notification is counted only after pending messages have run. One more than before also
  // shows that the refused call sent none.
  QdTestPump();
  EXPECT_EQ(before + 1, Log().Count(WM_NOTIFY, QDN_TABLECHANGED));
  const std::vector<qd::CellRecord> cells = Cells();
  EXPECT_EQ(1500, +cells[0].width);
  // Cell 3 is row 2, column 2, so the new boundary has reached the rows below the first as well.
  EXPECT_EQ(1500, +cells[3].x);
  EXPECT_EQ(1500, +cells[3].width);
  // Too narrow for the widest character with the margins: refused.
  Entry narrow[2] = {{0, 50, 0, 0}, {50, 3000, 0, 0}};
  // A width of 50 is less than the two margins together, 36 + 36 = 72.
  EXPECT_EQ(0, Send(QDM_SETTABLECOLUMNS, 2, reinterpret_cast<LPARAM>(narrow)));
  // The refused call left no undo step, so one undo takes back the change to 1500 and the boundary
  // returns to 1000.
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(1000, +Cells()[3].x);
}

// wParam picks the query, and the same query is asked in different states: without a table, with
// the caret in a cell, and with two cells selected.
TEST_F(TableEditMessages, CanEditTableAnswersItsQueries) {
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 0, 0));
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 10, 0));
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 1, 0));
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 2, 0));
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  CaretIn(1, 1);
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 2, 0));
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 3, 0));
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 8, 0));
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 9, 0));
  // Query 8 turns from 0 to 1 when the selection covers two cells instead of a caret in one.
  SelectCells(1, 1, 1, 2);
  EXPECT_EQ(1, Send(QDM_CANEDITTABLE, 8, 0));
  EXPECT_EQ(0, Send(QDM_CANEDITTABLE, 0, 0));
}

TEST_F(TableEditMessages, FrameLinesAreReadAndSetOverTheSelectedRectangle) {
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  SelectCells(1, 1, 1, 2);
  uint32_t bits = 0;
  ASSERT_EQ(TRUE, Send(QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)));
  // Each line has two bits, one for present and, 16 places higher, one for absent: 0x10 and
  // 0x100000 for the inner vertical. Neither is set when the selection has no such line.
  EXPECT_EQ(0x100000u, bits & 0x100010u) << "facing frames both 0: the inner vertical absent bit";
  EXPECT_EQ(0u, bits & 0x1000100u) << "one row: no inner horizontal bits";
  // The four outer lines are all reported absent: their low bits are clear and their high bits
  // set.
  EXPECT_EQ(0xF0000u, bits & 0xF000Fu);
  CaretIn(1, 1);
  ASSERT_EQ(TRUE, Send(QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)));
  EXPECT_EQ(0u, bits & 0x1100110u) << "one cell: no inner bits";
  SelectCells(1, 1, 2, 2);
  // The bits name lines of the selected rectangle, not of each cell. Its left edge touches cells 0
  // and 2, so cell 1 in the second column keeps a left border of 0.
  EXPECT_EQ(2, Send(QDM_SETTABLEBORDERS, 0, 0x1));
  EXPECT_EQ(15, FormatOf(0).borders[qd::kLeft]);
  EXPECT_EQ(15, FormatOf(2).borders[qd::kLeft]);
  EXPECT_EQ(0, FormatOf(1).borders[qd::kLeft]);
  ASSERT_EQ(TRUE, Send(QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)));
  EXPECT_EQ(0x1u, bits & 0x10001u);
  // Setting what is there already changes nothing.
  EXPECT_EQ(1, Send(QDM_SETTABLEBORDERS, 0, 0x1));
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(0, FormatOf(0).borders[qd::kLeft]);
}

TEST_F(TableEditMessages, AttributesChangePresentLinesOnlyAndRefuseWhatDoesNotFit) {
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  // Only row 2 gets bottom lines, which leaves the later selection of all four cells with a mix of
  // present and absent lines.
  SelectCells(2, 1, 2, 2);
  ASSERT_EQ(2, Send(QDM_SETTABLEBORDERS, 0, 0x8));  // the bottom lines
  SelectCells(1, 1, 2, 2);
  qd::TableAttributeRecord a = Unset();
  a.frame_width = 40;
  // The width goes only to lines already there: cell 2's bottom line becomes 40, while its top and
  // cell 0's bottom stay 0.
  EXPECT_EQ(2, Send(QDM_SETTABLEATTR, 0, reinterpret_cast<LPARAM>(&a)));
  EXPECT_EQ(40, FormatOf(2).borders[qd::kBottom]);
  EXPECT_EQ(0, FormatOf(2).borders[qd::kTop]);
  EXPECT_EQ(0, FormatOf(0).borders[qd::kBottom]);
  a = Unset();
  // Two side margins of 600 need 1200, more than the 1000 of a column, so the margins stay at 36.
  a.cell_margin = 600;
  EXPECT_EQ(0, Send(QDM_SETTABLEATTR, 0, reinterpret_cast<LPARAM>(&a)));
  EXPECT_EQ(36, FormatOf(0).margins[qd::kLeft]);
  // Reading merges the differing cells.
  a = Unset();
  ASSERT_EQ(TRUE, Send(QDM_GETTABLEATTR, 0, reinterpret_cast<LPARAM>(&a)));
  // Some lines are 40 wide and others 0, so there is no common value and -1 comes back.
  EXPECT_EQ(-1, +a.frame_width);
  EXPECT_EQ(-1, +a.cell_margin) << "top and bottom margins are 0, the sides 36";
  EXPECT_EQ(0, +a.minimum_height);
  // The formula module refuses a number format: its code, and the position after the error.
  a = Unset();
  WCHAR format[] = u"0.?0";
  a.number_format = format;
  EXPECT_EQ(0, Send(QDM_SETTABLEATTR, 0, reinterpret_cast<LPARAM>(&a)));
  EXPECT_EQ(QDERR_PUBLIC(11 | 0x740), TakeError());
  // The question mark is at index 2 of the format, so the position after it is 3.
  EXPECT_EQ(3, +a.error_position);
  // Without the module it is refused with the missing module's code.
  FormulaModuleAbsent absent;
  // The first editor has already used the formula module, so a new one is created while the module
  // is absent. It starts without a table, which is why one is inserted again.
  DestroyWindow(editor_);
  editor_ = Create();
  ASSERT_EQ(kTable, InsertNarrow(2, 2));
  a = Unset();
  // The format is now "0.00", without the character refused above, so this refusal comes from the
  // missing module and not from the text.
  format[2] = u'0';
  a.number_format = format;
  EXPECT_EQ(0, Send(QDM_SETTABLEATTR, 0, reinterpret_cast<LPARAM>(&a)));
  EXPECT_EQ(QDERR_PUBLIC(0x749), TakeError());
  EXPECT_EQ(1, +a.error_position);
}

TEST_F(TableEditMessages, LineInformationWalksCellsRowsAndTables) {
  ASSERT_EQ(kTable, InsertNarrow(3, 2));
  QDCELLTEXT text{1, 1, u"a\r\nb\r\nc"};
  ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, kTable, reinterpret_cast<LPARAM>(&text)));
  // A new size lays every line out afresh.
  SetWindowPos(editor_, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  LineInfo info{};
  info.request = 7;
  ASSERT_EQ(1, Send(QDM_GETLINETABLEINFO, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_NE(0u, +info.bits & 0x1);
  EXPECT_EQ(0, +info.first[0]);
  EXPECT_EQ(2, +info.last[0]) << "the cell's third line";
  EXPECT_EQ(1, +info.row);
  EXPECT_EQ(1, +info.column);
  // The identifier 0x8000 doesn't fit a positive int16_t; the cast gives the expected value the
  // same negative form as the field.
  EXPECT_EQ(static_cast<int16_t>(kTable), +info.table);
  // A line outside tables: bits 0, every last line the line itself.
  const int32_t last_line = static_cast<int32_t>(Send(QDM_GETLINECOUNT, 0, 0)) - 1;
  // Cleared so that nothing from the cell's answer can be taken for the answer about this line.
  info = LineInfo{};
  info.request = 2;
  ASSERT_EQ(1, Send(QDM_GETLINETABLEINFO, static_cast<WPARAM>(last_line), reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(0u, +info.bits);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(last_line, +info.last[k]) << k;
  // A line number past the end is answered with 0.
  EXPECT_EQ(0, Send(QDM_GETLINETABLEINFO, 100000, reinterpret_cast<LPARAM>(&info)));
  // The row tops and the last row's bottom.
  CaretIn(2, 1);
  // The block holds a 32-bit row count, two more bytes, and from byte 6 one y for each row's top
  // plus the last row's bottom. Byte 6 isn't aligned for int32_t, hence memcpy. The caller frees
  // the block.
  const auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETTABLEROWPOSITIONS, 0, 0));
  ASSERT_NE(nullptr, block);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  int32_t rows = 0;
  std::memcpy(&rows, bytes, 4);
  EXPECT_EQ(3, rows);
  // Three row tops and one bottom make four values.
  int32_t y[4] = {};
  std::memcpy(y, bytes + 6, sizeof(y));
  EXPECT_LT(y[0], y[1]);
  EXPECT_LT(y[1], y[2]);
  EXPECT_LT(y[2], y[3]);
  EXPECT_GT(y[1] - y[0], y[2] - y[1]) << "the first row holds three lines";
  GlobalUnlock(block);
  GlobalFree(block);
}

// Each list comes as a global block of UTF-16 text that the caller frees. Only its not being empty
// is checked, not its contents.
TEST_F(TableEditMessages, TheFormulaModuleListsItsFunctionsAndNumberFormats) {
  for (const UINT message : {QDM_GETFORMULAFUNCTIONS, QDM_GETNUMBERFORMATS}) {
    auto list = reinterpret_cast<HGLOBAL>(Send(message, 0, 0));
    ASSERT_NE(nullptr, list);
    EXPECT_NE(u'\0', *static_cast<const char16_t*>(GlobalLock(list)));
    GlobalUnlock(list);
    GlobalFree(list);
  }
}

TEST_F(TableEditMessages, RowsBelowAnInsertedRowMoveDownByItsHeight) {
  ASSERT_EQ(kTable, InsertNarrow(4, 2));
  // Row 3 gets two lines so that the rows differ in height; otherwise moving rows by the wrong
  // row's height could go unnoticed.
  QDCELLTEXT text{3, 1, u"a\r\nb"};
  ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, kTable, reinterpret_cast<LPARAM>(&text)));
  SetWindowPos(editor_, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  // Gives the row tops followed by the last row's bottom, so n rows yield n + 1 values. It needs
  // the caret in the table and returns an empty vector when no block comes back.
  const auto Tops = [&] {
    std::vector<int32_t> y;
    const auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETTABLEROWPOSITIONS, 0, 0));
    if (block == nullptr) return y;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    int32_t rows = 0;
    std::memcpy(&rows, bytes, 4);
    y.resize(static_cast<size_t>(rows + 1));
    std::memcpy(y.data(), bytes + 6, sizeof(int32_t) * y.size());
    GlobalUnlock(block);
    GlobalFree(block);
    return y;
  };
  CaretIn(1, 1);
  const std::vector<int32_t> before = Tops();
  ASSERT_EQ(5u, before.size());
  // No resize follows, so the positions read next are those the insertion itself left in the
  // layout.
  ASSERT_NE(0, Send(QDM_INSERTTABLEROWS, 2, 1));
  const std::vector<int32_t> after = Tops();
  ASSERT_EQ(6u, after.size());
  const int32_t height = before[1] - before[0];
  // The top of the second row stays where it was, because the new row goes in below row 1 and
  // takes that place.
  EXPECT_EQ(before[1], after[1]);
  EXPECT_EQ(before[1] + height, after[2]) << "the new row is as high as the one it copies";
  // An old boundary i is now boundary i + 1: the old bottom at index 4 is found at index 5, lower
  // by the new row's height.
  for (size_t i = 2; i < before.size(); ++i) EXPECT_EQ(before[i] + height, after[i + 1]) << i;
}

TEST_F(TableEditMessages, AnAppliedAttributeBlockIsUndoneAndRedoneFromItsOwnCopy) {
  ASSERT_EQ(kTable, InsertNarrow(1, 2));
  SelectCells(1, 1, 1, 2);
  // The block's layout: an 8-byte header, then one format for each cell of the 1 by 2 selection.
  // Packing keeps the formats directly behind the header.
  struct Block {
    uint16_t version, rows, columns;
    int16_t spare;
    qd::CellFormat formats[2];
  } __attribute__((packed)) content{3405, 1, 2, 0, {}};
  // Starts from the formats the cells have now, so that applying the block changes nothing but the
  // left borders set to 30 at the end of the loop.
  for (WORD column = 1; column <= 2; ++column) {
    QDCELLFORMATPARAMS p{};
    p.size = 136;
    p.row = 1;
    p.column = column;
    ASSERT_EQ(TRUE, Send(QDM_GETCELLFORMAT, kTable, reinterpret_cast<LPARAM>(&p)));
    qd::CellFormat& f = content.formats[column - 1];
    std::memcpy(f.borders, p.borders, sizeof(f.borders));
    std::memcpy(f.margins, p.margins, sizeof(f.margins));
    f.background = p.background;
    f.vertical_alignment = p.vertical_alignment;
    f.row_options = p.row_options;
    f.minimum_height = p.minimum_height;
    std::memcpy(f.border_colors, p.border_colors, sizeof(f.border_colors));
    f.borders[qd::kLeft] = 30;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(content));
  std::memcpy(GlobalLock(block), &content, sizeof(content));
  GlobalUnlock(block);
  ASSERT_NE(0, Send(QDM_APPLYTABLEATTRBLOCK, reinterpret_cast<WPARAM>(block), 0));
  GlobalFree(block);  // the host's block: the record keeps its own copy
  EXPECT_EQ(30, FormatOf(1).borders[qd::kLeft]);
  ASSERT_EQ(1, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(0, FormatOf(1).borders[qd::kLeft]);
  // By now the host's block is freed, so the redo can get its 30 only from what the editor stored.
  ASSERT_EQ(1, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(30, FormatOf(1).borders[qd::kLeft]);
  // Nothing to copy: nothing recorded, and the list is cleared.
  EXPECT_EQ(0, Send(QDM_APPLYTABLEATTRBLOCK, 0, 0));
  EXPECT_EQ(0, Send(QDM_UNDO, 0, 0));
}

// Without the module both messages answer 0, not a handle to an empty list, so there is nothing to
// lock or free.
TEST_F(TableEditMessages, WithoutAFormulaModuleTheListsAreEmpty) {
  FormulaModuleAbsent absent;
  EXPECT_EQ(0, Send(QDM_GETFORMULAFUNCTIONS, 0, 0));
  EXPECT_EQ(0, Send(QDM_GETNUMBERFORMATS, 0, 0));
}


using ColumnBorderProc = INT (*)(HWND, INT, INT, INT, WPARAM, INT);

// Works on a table of 2 rows and 3 columns with edges at 0, 1000, 2000 and 3000. Cells passed to
// the test entry count from 1 row by row, so 5 is row 2, column 2.
class ColumnBorderDrag : public TableEditMessages {
 protected:
  // The base must run first, since inserting the table needs its editor. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override {
    TableEditMessages::SetUp();
    border_ = Export<ColumnBorderProc>("QDTestColumnBorder");
    ASSERT_NE(nullptr, border_);
    ASSERT_EQ(kTable, InsertNarrow(2, 3));
  }
  // Asks what lies at an offset in twips from the cell's top left corner: 3 for a column border, 6
  // for the column zone, 0 for neither. With a distance of 0 nothing is dragged.
  INT Hit(int cell, int dx, int dy) { return border_(editor_, cell, dx, dy, 0, 0); }
  // Drags the left border of row 2's second cell (the one between columns 1 and 2).
  INT Drag(WPARAM keys, int distance) { return border_(editor_, 5, 0, 10, keys, distance); }
  // Reads row 1 only: the left edges of its three cells and the right edge of the last. A test
  // that cares about other rows must look at their cells itself.
  std::vector<int32_t> Edges() {
    std::vector<int32_t> edges;
    const std::vector<qd::CellRecord> cells = Cells();
    for (size_t i = 0; i < 3; ++i) edges.push_back(+cells[i].x);
    edges.push_back(+cells[2].x + cells[2].width);
    return edges;
  }
  ColumnBorderProc border_ = nullptr;
};

TEST_F(ColumnBorderDrag, TheHitTestKnowsTheColumnZoneAndTheBorders) {
  // The zone runs from 1 to 74 twips below the table's top; 0 and 75 are already outside. At 96
  // dpi, 75 twips are five pixels.
  EXPECT_EQ(6, Hit(1, 500, 74));
  EXPECT_EQ(0, Hit(1, 500, 75));
  EXPECT_EQ(0, Hit(1, 500, 0));
  // A border is caught at less than 45 twips, three pixels at 96 dpi, on either side. For the
  // cell's right border at 1000 that makes 956 a hit and 955 a miss.
  EXPECT_EQ(3, Hit(5, 44, 10));
  EXPECT_EQ(0, Hit(5, 45, 10));
  EXPECT_EQ(3, Hit(5, 1000, 10));
  EXPECT_EQ(3, Hit(5, 956, 10));
  EXPECT_EQ(0, Hit(5, 955, 10));
}

TEST_F(ColumnBorderDrag, UnderProtectionABorderMovesOnlyInTheUsersWholeTable) {
  // The permissions are set before protection goes on, so the hit test that follows already sees
  // them.
  auto protect = [&](WPARAM permissions) {
    ASSERT_EQ(1, Send(QDM_SETALLOWEDOPERATIONS, permissions, 0));
    ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0008, 0));
  };
  protect(0x081F);
  EXPECT_EQ(0, Hit(5, 44, 10)) << "no region";
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, 0));
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = 1;
  info.start = 0;
  // The region covers the whole document and so the whole table, which a border drag changes in
  // every row.
  info.length = Length();
  ASSERT_EQ(1 << 16 | 1, Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)));
  protect(0x081F);
  EXPECT_EQ(3, Hit(5, 44, 10)) << "an everybody's region over the whole table";
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x8000, 0));
  // Drops the low four bits of 0x081F. The region is still in place, so only the permissions can
  // make the difference.
  protect(0x0810);
  EXPECT_EQ(0, Hit(5, 44, 10)) << "formatting not allowed";
}

TEST_F(ColumnBorderDrag, ShiftMovesTheLaterEdgesCtrlScalesThemAPlainDragMovesOne) {
  // The shift binds before the or, so the expected answer is 0x203: the hit code 3 in the low byte
  // and 2 in the next.
  EXPECT_EQ(3 | 2 << 8, Drag(MK_SHIFT, 300));
  // With Shift every later edge moves by 300 too, so the table grows to 3300 and columns 2 and 3
  // keep their widths.
  EXPECT_EQ((std::vector<int32_t>{0, 1300, 2300, 3300}), Edges());
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ((std::vector<int32_t>{0, 1000, 2000, 3000}), Edges());
  EXPECT_EQ(3 | 2 << 8, Drag(MK_CONTROL, 300));
  // With Ctrl the right edge stays at 3000. The 1700 left for columns 2 and 3 is shared in their
  // old proportion, 850 each, which puts the edge between them at 2150.
  EXPECT_EQ((std::vector<int32_t>{0, 1300, 2150, 3000}), Edges());
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(3 | 2 << 8, Drag(0, 300));
  // A plain drag moves one edge: column 2 shrinks to 700 and nothing beyond it changes.
  EXPECT_EQ((std::vector<int32_t>{0, 1300, 2000, 3000}), Edges());
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ((std::vector<int32_t>{0, 1000, 2000, 3000}), Edges());
}

TEST_F(ColumnBorderDrag, AColumnKeepsItsFramesMarginsAnd200Twips) {
  (void)Drag(0, -5000);
  const std::vector<int32_t> edges = Edges();
  // Clamped at 36 + 36 + 200; the content check may still refuse that width.
  EXPECT_TRUE(edges[1] == 272 || edges[1] == 1000) << edges[1];
  (void)Drag(0, -500);
  // Holds from either outcome of the first drag: from 272 the border can't go lower, and from 1000
  // a move of 500 stays well above the limit.
  EXPECT_GE(Edges()[1], 272);
}

TEST_F(ColumnBorderDrag, TheMouseDragsABorderAndTheReleaseCommitsIt) {
#pragma pack(push, 1)
  struct {
    INT position;
    // CellRange counts from 1 and the message from 0, hence the subtraction.
    RECT box;
  } request{CellRange(kTable, 2, 2).first - 1, {}};
#pragma pack(pop)
  ASSERT_NE(0, Send(QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request)));
  // Just right of the border between columns 1 and 2 (the text starts 36 twips after it).
  const POINT press{MulDiv(request.box.left - 36, 96, 1440) + 1,
                    MulDiv(request.box.top + request.box.bottom, 96, 2880)};
  ShowWindow(GetParent(editor_), SW_SHOW);
  ShowWindow(editor_, SW_SHOW);
  SetFocus(editor_);
  // Puts the selection at a known 0, so the check after the press can tell whether the click moved
  // the caret.
  Caret(0);
  QdTestPump();
  // The drag line runs down the client area: the pixels of its top row near an x.
  const auto LineNear = [&](int x) {
    int changed = 0;
    for (int px = x - 4; px <= x + 4; ++px) changed += QdTestGetPixel(editor_, px, 0) != QdTestGetPixel(editor_, 2, 0);
    return changed;
  };
  ASSERT_EQ(0, LineNear(press.x));
  EXPECT_EQ(3, Send(QDM_HITTEST, 1, MAKELPARAM(press.x, press.y))) << "the cursor's area: a column border";
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  EXPECT_EQ(0, Selection().first) << "the press is the drag's, not the caret's";
  EXPECT_NE(0, LineNear(press.x)) << "the line shows at the border";
  // Twenty pixels at 96 dpi are 20 * 1440 / 96 = 300 twips.
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 20, press.y));
  EXPECT_EQ(0, LineNear(press.x)) << "and moves with the mouse";
  EXPECT_NE(0, LineNear(press.x + 20));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(press.x + 20, press.y));
  EXPECT_EQ(0, LineNear(press.x + 20)) << "the release takes it away";
  QdTestPump();
  const std::vector<int32_t> edges = Edges();
  // The mouse moves in whole pixels of 15 twips, so the edge is only expected to be near 1300.
  EXPECT_NEAR(1300, edges[1], 20);
  EXPECT_EQ(2000, edges[2]);
  // Edges reads row 1 only; cell 4 is row 2, column 2, and its left edge must have moved along.
  EXPECT_EQ(edges[1], +Cells()[4].x) << "every row";
  EXPECT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(1000, Edges()[1]);
}

TEST_F(ColumnBorderDrag, APressInTheColumnZoneSelectsTheColumnDownToTheLastRow) {
#pragma pack(push, 1)
  struct {
    INT position;
    RECT box;
  } second{CellRange(kTable, 2, 2).first - 1, {}};
#pragma pack(pop)
  ASSERT_NE(0, Send(QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&second)));
  // Half a column right of column 2's left edge, two pixels (30 twips) below the table's top,
  // which is the document's.
  const POINT press{MulDiv(second.box.left + 500, 96, 1440), 2};
  SetFocus(editor_);
  Caret(0);
  EXPECT_EQ(6, Send(QDM_HITTEST, 1, MAKELPARAM(press.x, press.y))) << "the cursor's area: the column zone";
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  // Has to be checked between press and release, while the mode is on.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_NE(0u, instance->style_options & 0x1000) << "column selection mode while the button is down";
  });
  Send(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // Cells count from 1 here: column 2 is cell 2 in row 1 and cell 5 in row 2. The smaller and
    // larger are compared, so either end may be the anchor.
    const int marks[2] = {instance->anchor.cell, instance->caret.cell};
    EXPECT_EQ(2, std::min(marks[0], marks[1]));
    EXPECT_EQ(5, std::max(marks[0], marks[1])) << "column 2 of the last row";
  });
}

}  // namespace
}  // namespace qdtest
