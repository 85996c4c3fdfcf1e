// Table records of native images: what the writer puts into a piece for the tables it holds,
// and what the reader makes of such records, through QDM_SAVENATIVE, QDM_GETSELECTIONDATA
// and QDM_LOADNATIVEMEMORY.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "io/record_bytes.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "store/text_block.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

using DebugFormatProc = DWORD (*)(HGLOBAL, ULONGLONG*);

// Takes the bare code, so the tests can name the numbers as the format's errors state them while
// TakeError returns the public form.
constexpr DWORD Public(uint16_t code) { return QDERR_PUBLIC(code); }

// Positions count from 1 within the piece's text, and last is the cell's end mark, so an empty
// cell has first equal to last. A cell covered by a merge has last one below first. Format and
// string are indexes from 1; a string of 0 means none.
struct TestCell {
  uint16_t first, last;
  int32_t x, width;
  uint16_t format = 1, merge = 0, string = 0;
};

// The cells go row by row over all columns. Nothing ties their number to rows and columns, and the
// test of damaged records relies on that.
struct TestTable {
  uint16_t rows, columns;
  std::vector<TestCell> cells;
  int16_t user_id = 0;
  uint16_t name_id = 0;
};

// Both ids are indexes from 1 into the piece's strings, and 0 means none.
struct TestGridExtension {
  uint16_t formula_id, number_format_id;
  uint8_t value_type;
};

// What a hand-made piece holds besides its text.
struct TablePiece {
  // Start and end, from 1 and inclusive; the end takes in the paragraph mark. The last paragraph's
  // mark lies one behind the text.
  std::vector<std::pair<uint16_t, uint16_t>> paragraphs;
  std::vector<TestTable> tables;
  uint16_t cell_formats = 1;
  bool format_extensions = true;       // flag 0x400, colours 0x000000FF
  bool table_block = false;            // flag 0x800 instead of the base array
  std::vector<TestGridExtension> grid;  // flags2 0x1, with the table block
  std::vector<std::u16string> strings;
};

// Writes a 12-byte head and 18 bytes for each cell given. Rows and columns are written as stated,
// so a grid can claim 200 x 200 while it holds nine cells.
Bytes Grid(const TestTable& t) {
  Bytes b;
  b.U16(t.rows).U16(t.columns).U16(static_cast<uint16_t>(t.user_id)).U16(t.name_id).U32(0);
  for (const TestCell& c : t.cells) {
    b.U16(c.first).U16(c.last).U32(static_cast<uint32_t>(c.x)).U32(static_cast<uint32_t>(c.width));
    b.U16(c.format).U16(c.merge).U16(c.string);
  }
  return b;
}

// The record: one run and one font over the text, one paragraph format, the tables.
Bytes TableRecord(uint16_t length, const TablePiece& p) {
  // Each optional part has a flag here and a matching block further down; the two must change
  // together, or the reader takes one block for another.
  uint16_t flags = 0x8000;
  if (p.format_extensions) flags |= 0x400;
  if (p.table_block) flags |= 0x800;
  if (!p.strings.empty()) flags |= 0x100;
  Bytes r;
  r.U16(1).U16(1).U16(static_cast<uint32_t>(p.paragraphs.size())).U16(1).U16(0);
  // The base count is 0 when the grids go into the table block, so no table is announced twice.
  r.U16(p.table_block ? 0u : static_cast<uint32_t>(p.tables.size())).U16(p.cell_formats).U16(0).U16(flags);
  // The one run, 20 bytes: font 1, start 1 and the length of the whole text. The font behind it
  // takes 50, of which the last 32 are the face name.
  r.U16(1).U16(1).U16(length).U16(0).U32(0x40000000).U16(0).U8(0).U8(0).U32(0x50000000);
  r.U16(0xFF38).U16(0).U16(0).U16(0).U16(400).Zero(8);
  const char face[32] = "Arial";
  // Goes over the full array, so the zeros behind "Arial" are written too and the font record
  // keeps its size.
  for (char c : face) r.U8(static_cast<uint8_t>(c));
  for (const auto& [start, end] : p.paragraphs) r.U16(1).U16(start).U16(end);
  r.Zero(62);
  // The base array belongs between the paragraph formats and the cell formats, whereas the table
  // block comes behind the strings and the format extensions.
  if (!p.table_block) {
    for (const TestTable& t : p.tables) r.Append(Grid(t));
  }
  for (uint16_t i = 0; i < p.cell_formats; ++i) {
    // Frames 15 + 15 * i, margins 0, background white, top, no row options, no minimum height.
    for (int side = 0; side < 4; ++side) r.U16(15u + 15u * i);
    r.Zero(8).U32(0x00FFFFFF).U8(0).U8(0).U16(0).U32(0);
  }
  if (!p.strings.empty()) {
    r.U16(static_cast<uint32_t>(p.strings.size()));
    for (const std::u16string& s : p.strings) r.Wide(s);
  }
  if (p.format_extensions) {
    // Each extension takes 52 bytes, one for every cell format and in the same order. The four
    // 0xFF words are the colours a reader finds when flag 0x400 is set.
    for (uint16_t i = 0; i < p.cell_formats; ++i) r.U32(0).U32(0xFF).U32(0xFF).U32(0xFF).U32(0xFF).Zero(32);
  }
  if (p.table_block) {
    r.U16(static_cast<uint32_t>(p.tables.size()));
    for (const TestTable& t : p.tables) r.Append(Grid(t));
  }
  // This word is written even when it is 0. With bit 0x1 set, one 20-byte entry follows for each
  // cell, running through all tables in order.
  r.U16(p.grid.empty() ? 0u : 1u);
  for (const TestGridExtension& g : p.grid) r.U16(g.formula_id).U16(g.number_format_id).U8(g.value_type).Zero(15);
  return r;
}

// Puts the record behind a 14-byte header, one two-byte piece and the record length, then closes
// with an empty trailer and a section count of 0. The text's length is kept in 16 bits, so it must
// stay below 65536 units.
Bytes TableImage(const std::u16string& text, const TablePiece& p) {
  const Bytes record = TableRecord(static_cast<uint16_t>(text.size()), p);
  Bytes image;
  image.U16(1800).U16(1).U32(14).U16(0).U32(0);
  image.U32(static_cast<uint32_t>(text.size()) | 0x20000u).Wide(text).U32(static_cast<uint32_t>(record.data.size()));
  return image.Append(record).U32(0).U32(0).U16(0);
}

// A 3 x 3 table: the first row one merged cell holding "a", the first column of rows 2 and 3
// one merged cell holding "b", then "end".
TablePiece MergedTable() {
  TablePiece p;
  // The letters and their marks take 1 to 4, four empty cells 5 to 8, and "end" 9 to 11 with its
  // closing mark at 12.
  p.paragraphs = {{1, 2}, {3, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 12}};
  TestTable t{3, 3, {}};
  // The second and third cells are covered by the first and hold no text: 3 to 2 is an empty range
  // just before the next cell. Merge value 1 marks cells covered along the row, and 2, in the
  // seventh cell, one covered from above.
  t.cells = {{1, 2, 0, 1000, 1, 4}, {3, 2, 1000, 1000, 1, 1}, {3, 2, 2000, 1000, 1, 1},
             {3, 4, 0, 1000},       {5, 5, 1000, 1000},       {6, 6, 2000, 1000},
             {7, 6, 0, 1000, 1, 2}, {7, 7, 1000, 1000},       {8, 8, 2000, 1000}};
  p.tables = {t};
  p.table_block = true;
  return p;
}

// Two 1 x 2 tables: "xy" in the first cell of the first, "=1+2" as the second's formula.
TablePiece FormulaTables() {
  TablePiece p;
  // The trailing 10 is the first table's user id. In the second table the first cell names string
  // 3, "note".
  p.tables = {{1, 2, {{1, 3, 0, 2000}, {4, 4, 2000, 2000}}, 10},
              {1, 2, {{9, 10, 0, 1500, 1, 0, 3}, {11, 11, 1500, 1500}}}};
  p.paragraphs = {{1, 3}, {4, 4}, {5, 8}, {9, 10}, {11, 11}, {12, 15}};
  p.table_block = true;
  p.strings = {u"=1+2", u"0.00", u"note"};
  // Four entries for the four cells of both tables. The third gives the cell at position 9 formula
  // 1 and number format 2; the fourth has a value type without a formula.
  p.grid = {{0, 0, 0}, {0, 0, 0}, {1, 2, 1}, {0, 0, 1}};
  return p;
}

// A cell record's fields, unpacked so that they can be compared.
struct Cell {
  // The strings are copied as pointers, not as text, so they must be read before the document they
  // came from is replaced.
  int16_t table_handle;
  uint16_t first, last;
  int32_t x;
  uint16_t merge_flags;
  const char16_t* cell_string;
  const char16_t* formula;
  const char16_t* number_format;
  uint8_t value_type;
};

// Gives a null pointer a text of its own, so that a missing string shows up as a readable
// difference instead of being dereferenced.
std::u16string TextOrNone(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"(none)"; }

class NativeTables : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    debug_ = Export<DebugFormatProc>("DebugQDFormat");
    ASSERT_NE(debug_, nullptr);
  }

  // The block is fixed memory, so its handle can be copied into directly. An empty vector still
  // yields a block of one zero byte. The block is freed whether or not the load succeeds.
  LRESULT Load(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    return result;
  }

  // Takes over the block, checks it, copies it and frees it. A null block gives an empty vector,
  // which callers can test for or run into through at(). Inside this class the name hides the
  // byte-building type of the same name.
  std::vector<uint8_t> Bytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (block == nullptr) return bytes;
    ULONGLONG size = 0;
    EXPECT_EQ(debug_(block, &size), 0u) << "every written image passes the check";
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  std::vector<uint8_t> Save() { return Bytes(reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0))); }
  std::vector<uint8_t> SelectionImage() {
    return Bytes(reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, static_cast<WPARAM>(-1), 0)));
  }

  // Save, load, save: the two saves are the same bytes.
  void ExpectStableRoundTrip() {
    const std::vector<uint8_t> first = Save();
    ASSERT_FALSE(first.empty());
    // Replaces the document with the saved one, so a test that reads cells after this helper sees
    // what the reader made and not what was there before.
    ASSERT_NE(Load(first), 0) << std::hex << TakeError();
    const std::vector<uint8_t> second = Save();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "the saves differ at " << i;
  }

  std::vector<Cell> CellsOfFirstBlock() {
    std::vector<Cell> cells;
    for (const qd::CellRecord& c : Cells()) {
      cells.push_back({c.table_handle, c.first, c.last, c.x, c.merge_flags, c.cell_string, c.formula, c.number_format,
                       c.value_type});
    }
    return cells;
  }

  DebugFormatProc debug_ = nullptr;
};

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

// The first piece's record of an image and the offset of its base table array.
struct SavedRecord {
  size_t at;
  size_t tables;
};

// Finds the base table array by adding up what lies before it: the 18-byte head, then 20 for each
// run, 50 for each font, 6 for each paragraph and 62 for each paragraph format. With one run, font
// and format and two paragraphs that is 18 + 20 + 50 + 12 + 62 = 162 bytes behind the record's
// start. Without a base table the offset names whatever comes next.
SavedRecord FirstRecord(const std::vector<uint8_t>& image) {
  const uint32_t header = U32(image, 14);
  const size_t unit = (header >> 16) == 2 ? 2 : 1;
  const size_t length_at = 18 + ((header & 0xFFFF) + 1) * unit;
  SavedRecord r{length_at + 4, 0};
  r.tables = r.at + 18 + U16(image, r.at) * 20u + U16(image, r.at + 2) * 50u + U16(image, r.at + 4) * 6u +
             U16(image, r.at + 6) * 62u;
  return r;
}

TEST_F(NativeTables, AThreeByFourTableIsOneGridOfTwelveCellsSharingOneFormat) {
  ASSERT_EQ(Insert(3, 4), 0x8000);
  const std::vector<uint8_t> image = Save();
  const SavedRecord r = FirstRecord(image);
  EXPECT_EQ(U16(image, r.at + 10), 1) << "NT";
  EXPECT_EQ(U16(image, r.at + 12), 1) << "NCF";
  // The mask joins 0x800, the table block, and 0x20, the block of nested tables. A plain table
  // needs neither.
  EXPECT_EQ(U16(image, r.at + 16) & 0x820, 0) << "no table blocks";
  EXPECT_EQ(U16(image, r.tables), 3) << "rows";
  EXPECT_EQ(U16(image, r.tables + 2), 4) << "columns";
  int32_t x = U32(image, r.tables + 12 + 4);
  for (int i = 0; i < 12; ++i) {
    const size_t cell = r.tables + 12 + 18u * static_cast<size_t>(i);
    EXPECT_EQ(U16(image, cell), i + 1) << "first of cell " << i;
    EXPECT_EQ(U16(image, cell + 2), i + 1) << "an empty cell is its end mark";
    EXPECT_EQ(U16(image, cell + 12), 1) << "format index of cell " << i;
    // The first cell of a row is left out, since the row starts again at the left and does not
    // continue at the right edge of the row before.
    if (i % 4 != 0) {
      EXPECT_EQ(static_cast<int32_t>(U32(image, cell + 4)), x) << "cells of a row abut";
    }
    // Left edge plus width is where the next cell of the row has to begin.
    x = static_cast<int32_t>(U32(image, cell + 4) + U32(image, cell + 8));
  }
}

TEST_F(NativeTables, APieceHoldsWholeRowsOrLessThanOneRow) {
  ASSERT_EQ(Insert(2, 4), 0x8000);
  // The first three cells: one row of three.
  Select(0, CellRange(0x8000, 1, 3).second + 1);
  std::vector<uint8_t> image = SelectionImage();
  SavedRecord r = FirstRecord(image);
  ASSERT_EQ(U16(image, r.at + 10), 1);
  EXPECT_EQ(U16(image, r.tables), 1) << "rows";
  EXPECT_EQ(U16(image, r.tables + 2), 3) << "columns";
  // The first row and three cells of the second: the partial row goes as paragraphs.
  Select(0, CellRange(0x8000, 2, 3).second + 1);
  image = SelectionImage();
  r = FirstRecord(image);
  ASSERT_EQ(U16(image, r.at + 10), 1);
  EXPECT_EQ(U16(image, r.tables), 1) << "rows";
  EXPECT_EQ(U16(image, r.tables + 2), 4) << "columns";
  // Seven cells are selected, which gives seven end marks; the eighth paragraph is the one that
  // closes the piece.
  EXPECT_EQ(U16(image, r.at + 4), 8) << "every end mark is still a paragraph";
}

TEST_F(NativeTables, ASelectionInsideOneCellHoldsNoTable) {
  ASSERT_EQ(Insert(1, 2), 0x8000);
  Caret(0);
  Type(u"abc");
  // Takes only the "b" out of "abc", so no cell's end mark is in the selection and no table or
  // cell format may be written.
  Select(1, 2);
  const std::vector<uint8_t> image = SelectionImage();
  const SavedRecord r = FirstRecord(image);
  EXPECT_EQ(U16(image, r.at + 10), 0) << "NT";
  EXPECT_EQ(U16(image, r.at + 12), 0) << "NCF";
  EXPECT_EQ(U16(image, r.at + 16) & 0x820, 0);
}

TEST_F(NativeTables, ANestedTableRoundTripsThroughItsOwnBlock) {
  ASSERT_EQ(Insert(2, 2), 0x8000);
  Caret(0);
  Type(u"outer");
  // The caret stands behind "outer", inside the first cell, so this table is nested there and gets
  // the next handle.
  ASSERT_EQ(Insert(1, 2), 0x8001);
  const std::vector<uint8_t> image = Save();
  const SavedRecord r = FirstRecord(image);
  EXPECT_EQ(U16(image, r.at + 10), 1) << "the top-level table in the base array";
  EXPECT_NE(U16(image, r.at + 16) & 0x20, 0) << "the nested one in the 0x20 block";
  ExpectStableRoundTrip();
  const std::vector<Cell> cells = CellsOfFirstBlock();
  // Four outer cells and two nested ones. Indexes 1 and 2 are the nested pair, because they come
  // directly after the cell that encloses them.
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].table_handle, cells[3].table_handle) << "the nested cells follow their enclosing cell";
  EXPECT_EQ(cells[1].table_handle, cells[2].table_handle);
  EXPECT_NE(cells[0].table_handle, cells[1].table_handle);
  EXPECT_GT(cells[1].x, cells[0].x) << "a nested cell's x is made absolute again";
  // The low word of the answer is the handle of the table after 0x8000, here the nested one, and
  // its level is 2.
  EXPECT_EQ(Send(QDM_GETTABLELEVEL, static_cast<WPARAM>(Send(QDM_GETNEXTTABLE, 0x8000, 0) & 0xFFFF)), 2);
}

TEST_F(NativeTables, MergedCellsRoundTripInTheTableBlock) {
  ASSERT_NE(Load(TableImage(u"a\nb\n\n\n\n\nend", MergedTable()).data), 0) << std::hex << TakeError();
  const std::vector<Cell> cells = CellsOfFirstBlock();
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[0].merge_flags, 4);
  EXPECT_EQ(cells[1].merge_flags, 1);
  EXPECT_EQ(cells[6].merge_flags, 2);
  EXPECT_EQ(cells[6].first, cells[6].last + 1) << "a covered cell stays a placeholder";
  // The row count is in the low word and the column count in the high word.
  EXPECT_EQ(Size(0x8000), 3u | 3u << 16);
  const std::vector<uint8_t> image = Save();
  const SavedRecord r = FirstRecord(image);
  // The writer moves the tables to the 0x800 block, so the base count must be 0 even though the
  // document has a table.
  EXPECT_EQ(U16(image, r.at + 10), 0) << "NT is 0 with the table block";
  EXPECT_NE(U16(image, r.at + 16) & 0x800, 0);
  ExpectStableRoundTrip();
}

TEST_F(NativeTables, FormulaCellsKeepTheirStringsAndNamesTheirTables) {
  ASSERT_NE(Load(TableImage(u"xy\n\nabc\n1\n\nend", FormulaTables()).data), 0) << std::hex << TakeError();
  const std::vector<Cell> cells = CellsOfFirstBlock();
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(TextOrNone(cells[2].formula), u"=1+2");
  EXPECT_EQ(TextOrNone(cells[2].number_format), u"0.00");
  EXPECT_EQ(TextOrNone(cells[2].cell_string), u"note");
  EXPECT_EQ(cells[2].value_type, 1);
  // The fourth cell has no formula, yet its value type must survive the load.
  EXPECT_EQ(cells[3].value_type, 1);
  EXPECT_EQ(TextOrNone(cells[3].formula), u"(none)");
  EXPECT_EQ(Send(QDM_GETTABLEUSERID, 0x8000), 10) << "the stored user id";
  ExpectStableRoundTrip();
}

TEST_F(NativeTables, ATableWithABadFormatIndexLoadsAsParagraphsAndTheNextLoads) {
  // Turns the first table into two rows of one cell and moves the tables to the base array. The
  // grid entries go because they need the table block, and with the strings gone the cell that
  // named one must name none.
  TablePiece p = FormulaTables();
  p.table_block = false;
  p.grid.clear();
  p.strings.clear();
  p.tables[1].cells[0].string = 0;
  p.tables[0].rows = 2;
  p.tables[0].columns = 1;
  p.tables[0].cells[1].format = 2;  // the second row's cell names a second format, which is not there
  p.tables[0].cells[1].x = 0;
  (void)TakeError();
  ASSERT_NE(Load(TableImage(u"xy\n\nabc\n1\n\nend", p).data), 0) << std::hex << TakeError();
  // The load itself succeeds; the error left behind is the only sign that one table was dropped.
  EXPECT_EQ(TakeError(), Public(51483)) << "the host learns of the table left out";
  const std::vector<Cell> cells = CellsOfFirstBlock();
  ASSERT_EQ(cells.size(), 2u) << "only the second table";
  // Position 9 is where the second table's first cell starts, which shows which of the two
  // survived.
  EXPECT_EQ(cells[0].first, 9);
  EXPECT_EQ(Text(editor_), u"xy\r\n\r\nabc\r\n1\r\n\r\nend") << "the first table's text stays";
}

TEST_F(NativeTables, ARecordWithoutFormatExtensionsGivesAutomaticColours) {
  TablePiece p = MergedTable();
  p.format_extensions = false;
  ASSERT_NE(Load(TableImage(u"a\nb\n\n\n\n\nend", p).data), 0) << std::hex << TakeError();
  QDCELLFORMATPARAMS params{};
  params.size = sizeof(params);
  // Row 2, column 2 is a cell that no merge touches, so its format is read without going through a
  // covering cell.
  params.row = 2;
  params.column = 2;
  ASSERT_NE(Send(QDM_GETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&params)), 0);
  DWORD colors[4];
  std::memcpy(colors, params.border_colors, sizeof(colors));
  // Without the extension block the file gives no border colours, and each side reads as
  // 0x40000000, not as the 0xFF the block would have supplied. The border width of 15 still comes
  // from the cell format itself.
  for (int side = 0; side < 4; ++side) EXPECT_EQ(colors[side], 0x40000000u) << side;
  const SHORT left = params.borders[0];
  const DWORD background = params.background;
  EXPECT_EQ(left, 15);
  EXPECT_EQ(background, 0x00FFFFFFu);
}

TEST_F(NativeTables, DamagedTableRecordsEndInAnErrorNeverOutsideTheImage) {
  const std::vector<uint8_t> image = TableImage(u"a\nb\n\n\n\n\nend", MergedTable()).data;
  // The whole image has to load first; otherwise the refusals below could have a cause other than
  // the cut.
  ASSERT_NE(Load(image), 0);
  (void)TakeError();
  // Tries each length from 0 up to one byte short of the whole, so a cut falls inside every field
  // and between all neighbouring ones.
  for (size_t cut = 0; cut < image.size(); ++cut) {
    const std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<ptrdiff_t>(cut));
    ASSERT_EQ(Load(part), 0) << "cut at " << cut;
    ASSERT_NE(TakeError(), 0u) << "cut at " << cut;
  }
  // Counts out of range: a grid of 200 x 200 cells in a record of a few hundred bytes.
  TablePiece big = MergedTable();
  // 40000 cells of 18 bytes would need 720000 bytes, while the record still holds nine cells.
  big.tables[0].rows = 200;
  big.tables[0].columns = 200;
  EXPECT_EQ(Load(TableImage(u"a\nb\n\n\n\n\nend", big).data), 0);
  EXPECT_EQ(TakeError(), Public(16662));
  // Cells beyond the text, and a second table inside the first's cells: the first is left
  // out with the host told, the second refused with the whole piece.
  TablePiece beyond = MergedTable();
  // The text and its closing mark end at 12, so a last position of 40 is outside the piece.
  beyond.tables[0].cells[8] = {8, 40, 2000, 1000};
  (void)TakeError();
  ASSERT_NE(Load(TableImage(u"a\nb\n\n\n\n\nend", beyond).data), 0);
  EXPECT_NE(TakeError(), 0u);
  EXPECT_TRUE(CellsOfFirstBlock().empty());
  TablePiece overlapping = MergedTable();
  // Positions 5 and 6 already belong to cells of the first table.
  overlapping.tables.push_back({1, 2, {{5, 5, 0, 500}, {6, 6, 500, 500}}});
  EXPECT_EQ(Load(TableImage(u"a\nb\n\n\n\n\nend", overlapping).data), 0);
  EXPECT_NE(TakeError(), 0u);
}

TEST_F(NativeTables, AnInsertedTableRightAfterATableJoinsIt) {
  ASSERT_EQ(Insert(2, 2), 0x8000);
  Caret(0);
  Type(u"cell");
  Select(0, Length());
  HGLOBAL image = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, static_cast<WPARAM>(-1), 0));
  ASSERT_NE(image, nullptr);
  // The caret goes behind the table's last cell, so the inserted copy follows it with no paragraph
  // between them.
  Caret(Length());
  ASSERT_EQ(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(image), 0), 2) << std::hex << TakeError();
  GlobalFree(image);
  EXPECT_EQ(Cells().size(), 8u);
  EXPECT_EQ(Send(QDM_GETNEXTTABLE, 0x8000, 0) & 0xFFFF, 0) << "one table";
  // Two tables of 2 x 2 have become one of four rows and two columns, which also accounts for the
  // eight cells.
  EXPECT_EQ(Size(0x8000), 4u | 2u << 16);
}

TEST_F(NativeTables, FailedAllocationsWhileTablesAreReadLeaveAWholeDocument) {
  const std::vector<uint8_t> image = TableImage(u"a\nb\n\n\n\n\nend", MergedTable()).data;
  ASSERT_NE(Load(image), 0) << std::hex << TakeError();
  for (UINT nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE(nth);
    (void)TakeError();
    // Allocated here and not through Load, because Load's own allocation would be counted and
    // failed once the switch is armed.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    QdTestFailAllocations(nth, FALSE);
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    // Switched off before anything else runs, so the document check and the reload below are not
    // hit by it.
    QdTestFailAllocations(0, FALSE);
    GlobalFree(block);
    // A load may also succeed, when the failing allocation lies beyond those it makes; then no
    // error is asked for.
    if (result == 0) {
      EXPECT_NE(TakeError(), 0u) << "a failure is reported";
    }
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      const char* why = nullptr;
      EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    });
    (void)TakeError();
    // A second load has to work after any failure, and it gives the next round a complete document
    // to start from.
    ASSERT_NE(Load(image), 0) << "reads again, error " << std::hex << TakeError();
    // The inner call starts at 0 and finds the first table; the outer asks for the one after it
    // and must get 0.
    EXPECT_EQ(Send(QDM_GETNEXTTABLE, static_cast<WPARAM>(Send(QDM_GETNEXTTABLE, 0, 0) & 0xFFFF), 0) & 0xFFFF, 0)
        << "one table after every read";
    EXPECT_EQ(CellsOfFirstBlock().size(), 9u);
  }
}

}  // namespace
}  // namespace qdtest
