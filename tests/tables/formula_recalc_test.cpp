// Formula cells: links to the cells they read, the recalculation queue and when it runs,
// circular references, error words, references that follow inserted and deleted rows and
// columns, and the A1 notation at the interface. The stand-in formula module sums the cells
// a formula names and logs its calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/test_user.h"
#include "tables/cell_format.h"
#include "tables/cell_record.h"
#include "tables/cell_separators.h"
#include "tables/formula_links.h"
#include "tables/formula_module_absence.h"
#include "tables/recalc_queue.h"
#include "tables/table_fixture.h"

namespace qdtest {
namespace {

// The handle that the first table inserted into an empty document gets. Every test that passes it
// to a message first asserts that its insertion returned this value.
constexpr uint32_t kTable = 0x8000;

// Most tests build a table, fill cells and formulas by message, then compare the displayed text
// with the cell records. Rows and columns given to the helpers count from 1, while Cells() and
// StoredFormula() take a zero-based index running along each row: in a 2 x 2 table, row 2 column 1
// is index 2.
class Formulas : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    SetFocus(editor_);  // keys reach a focused window only
    // Formulas have to be switched on before a test sets one; 0x200 in the same parameter switches
    // them off again.
    ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x80));
  }
  // Every field gets the value that leaves it as it is (-1, 255 or 0x80000000 by field), and the
  // string pointers stay null. A caller then fills in just the string it wants to change, so
  // setting a formula cannot disturb widths, frames or colours.
  static QDCELLFORMATPARAMS Unchanged(uint16_t row, uint16_t column) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 136;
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
  // The string belongs to this helper and is freed once the message returns. The copy in out
  // therefore carries a dead formula pointer; read only its plain values, such as formula_error.
  // An empty formula still allocates a non-null string, which is how a test asks for removal.
  LRESULT SetFormula(uint16_t row, uint16_t column, const char16_t* formula, QDCELLFORMATPARAMS* out = nullptr) {
    QDCELLFORMATPARAMS p = Unchanged(row, column);
    p.formula = SysAllocString(formula);
    const LRESULT r = Send(QDM_SETCELLFORMAT, kTable, reinterpret_cast<LPARAM>(&p));
    SysFreeString(p.formula);
    if (out != nullptr) *out = p;
    return r;
  }
  LRESULT SetNumberFormat(uint16_t row, uint16_t column, const char16_t* format) {
    QDCELLFORMATPARAMS p = Unchanged(row, column);
    p.number_format = SysAllocString(format);
    const LRESULT r = Send(QDM_SETCELLFORMAT, kTable, reinterpret_cast<LPARAM>(&p));
    SysFreeString(p.number_format);
    return r;
  }
  // Goes through the interface, so the result follows the notation option, unlike StoredFormula(),
  // which reads the record itself. The string returned in the structure is the caller's to free;
  // SysFreeString accepts null when the cell has no formula.
  std::u16string ReadFormula(uint16_t row, uint16_t column) {
    QDCELLFORMATPARAMS p = Unchanged(row, column);
    p.string_flags = 2;
    EXPECT_EQ(TRUE, Send(QDM_GETCELLFORMAT, kTable, reinterpret_cast<LPARAM>(&p)));
    std::u16string out = p.formula != nullptr ? std::u16string(p.formula) : u"";
    SysFreeString(p.formula);
    return out;
  }
  std::u16string StoredFormula(size_t cell) {
    const qd::CellRecord c = Cells()[cell];
    return c.formula != nullptr ? std::u16string(c.formula) : u"";
  }
  void SetText(uint16_t row, uint16_t column, const char16_t* text) {
    QDCELLTEXT t{row, column, text};
    ASSERT_EQ(TRUE, Send(QDM_SETCELLTEXT, kTable, reinterpret_cast<LPARAM>(&t)));
  }
  std::u16string Text(int row, int column) {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETCELLTEXT, kTable, static_cast<LPARAM>(row | column << 16)));
    if (block == nullptr) return u"<none>";
    std::u16string out(static_cast<const char16_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
  }
  // Text typed afterwards is appended to what the cell holds: "0" typed after "4" makes 40.
  void CaretAtEnd(int row, int column) { Caret(CellRange(kTable, row, column).second); }
  // The stand-in's call log since the last clear.
  static std::string Log() {
    // GetModuleHandleW neither loads the module nor adds a reference, so looking at the log cannot
    // change whether it is loaded. The marker text keeps "not loaded" apart from an empty log.
    HMODULE module = GetModuleHandleW(u"qd34_xlx.dll");
    if (module == nullptr) return "<not loaded>";
    auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "FakeFormulaCallLog"));
    return log();
  }
  static void ClearLog() {
    HMODULE module = GetModuleHandleW(u"qd34_xlx.dll");
    if (module != nullptr) reinterpret_cast<void (*)()>(GetProcAddress(module, "FakeFormulaClearLog"))();
  }
  static int Count(const std::string& log, const std::string& name) {
    int n = 0;
    for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1)) ++n;
    return n;
  }
};

TEST_F(Formulas, AFormulaShowsTheSumOfTheCellsItReadsAfterTheMessage) {
  ASSERT_EQ(kTable, Insert(3, 1));
  SetText(1, 1, u"2");
  SetText(2, 1, u"3");
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"R1C1+R2C1"));
  EXPECT_EQ(u"5", Text(3, 1));
  // Numbers of both cells are remembered as the formula's readers.
  const auto cells = Cells();
  // The list holds cell numbers counted from 1 and ends with a zero. The formula in row 3 of this
  // one-column table is cell 3, so the first cell's list is 3, 0.
  const int32_t* readers = cells[0].dependents;
  ASSERT_NE(readers, nullptr);
  EXPECT_EQ(3, readers[0]);
  EXPECT_EQ(0, readers[1]);
}

TEST_F(Formulas, TypingInAReadCellWaitsUntilTheCaretLeavesIt) {
  ASSERT_EQ(kTable, Insert(3, 1));
  SetText(1, 1, u"2");
  SetText(2, 1, u"3");
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"R1C1+R2C1"));
  CaretAtEnd(1, 1);
  ClearLog();
  Type(u"1");
  // Only the key-down is sent, without a character message, so the cell holds 21 and not 217. That
  // is why the sum below becomes 21 + 3 = 24.
  Send(WM_KEYDOWN, '7', 0);  // a key from '0' on does not leave the cell
  EXPECT_EQ("", Log());
  EXPECT_EQ(u"5", Text(3, 1));
  // The caret stood after "21" and moves between its digits, so the queue has to go on waiting.
  Send(WM_KEYDOWN, VK_LEFT, 0);  // still in the cell
  EXPECT_EQ("", Log());
  Send(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(u"24", Text(3, 1));
  EXPECT_EQ(1, Count(Log(), "GetFormulaResult"));
}

TEST_F(Formulas, UndoRunsTheWaitingQueue) {
  ASSERT_EQ(kTable, Insert(2, 1));
  SetText(1, 1, u"4");
  ASSERT_EQ(TRUE, SetFormula(2, 1, u"R1C1+1"));
  EXPECT_EQ(u"5", Text(2, 1));
  CaretAtEnd(1, 1);
  Type(u"0");
  EXPECT_EQ(u"5", Text(2, 1));
  // The typed "0" made the cell 40 and left the formula queued. Undo must restore the 4 and also
  // leave no entry waiting, or a later caret move would still find work to do.
  Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(u"4", Text(1, 1));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { EXPECT_FALSE(qd::HasPendingRecalc(instance)); });
}

// A key typed into a cell is its own undo step: undo takes back the key only.
TEST_F(Formulas, UndoOfTypingInACellTakesBackOnlyTheTyping) {
  ASSERT_EQ(kTable, Insert(2, 1));
  SetText(1, 1, u"4");
  SetText(2, 1, u"5");
  CaretAtEnd(1, 1);
  Send(WM_CHAR, u'0', 0);
  ASSERT_EQ(u"40", Text(1, 1));
  Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(u"4", Text(1, 1));
  EXPECT_EQ(u"5", Text(2, 1)) << "the other cell keeps the text set before the key";
  Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(u"", Text(2, 1)) << "the next undo takes back the second cell's text";
  EXPECT_EQ(u"4", Text(1, 1));
}

TEST_F(Formulas, TypingInAFormulaFreeDocumentQueuesNothing) {
  ASSERT_EQ(kTable, Insert(2, 2));
  CaretAtEnd(1, 1);
  Type(u"12");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // The queue may not exist at all or may exist empty; both mean that nothing was queued. A
    // remembered cell of 0 stands for none, since cells count from 1.
    const auto* queue = static_cast<const qd::RecalcQueue*>(instance->recalc_queue);
    EXPECT_TRUE(queue == nullptr || (queue->count == 0 && queue->remembered_cell == 0));
  });
}

TEST_F(Formulas, SelfAndMutualReferencesShowReference) {
  ASSERT_EQ(kTable, Insert(1, 3));
  ASSERT_EQ(TRUE, SetFormula(1, 1, u"R1C1+1"));
  EXPECT_EQ(u"REFERENCE", Text(1, 1));
  const int32_t* readers = Cells()[0].dependents;
  EXPECT_EQ(nullptr, readers) << "no reader is recorded for a self-reference";
  // Column 3 has no formula yet, so this link closes no circle and is accepted. The next formula
  // closes it, and only that cell gets the status.
  ASSERT_EQ(TRUE, SetFormula(1, 2, u"R1C3"));
  ASSERT_EQ(TRUE, SetFormula(1, 3, u"R1C2"));
  // The unary plus hands EXPECT_EQ a plain value instead of a reference to the record's field.
  EXPECT_EQ(0, +Cells()[1].formula_status);
  EXPECT_EQ(18, +Cells()[2].formula_status) << "the one linked second";
  EXPECT_EQ(u"REFERENCE", Text(1, 3));
}

TEST_F(Formulas, ACycleAwayFromTheEditedCellEndsItsWalk) {
  // W reads P; X reads W and Y; Y reads X.
  ASSERT_EQ(kTable, Insert(2, 2));
  // P is row 1 column 1, W is to its right, X is below P and Y is below W. A change of P leads to
  // W, then X, then Y, and back to X; a walk without an end condition would circle between the
  // last two. W lies before the circle and must still get its new value, 15.
  SetText(1, 1, u"1");
  ASSERT_EQ(TRUE, SetFormula(1, 2, u"R1C1"));
  ASSERT_EQ(TRUE, SetFormula(2, 1, u"R1C2+R2C2"));
  ASSERT_EQ(TRUE, SetFormula(2, 2, u"R2C1"));
  CaretAtEnd(1, 1);
  Type(u"5");
  Send(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(u"15", Text(1, 2));
}

TEST_F(Formulas, AChainEvaluatesEachCellOnceAfterWhatItReads) {
  // B reads A; C reads B and A, so C is queued at level 1 by A and at level 2 through B.
  ASSERT_EQ(kTable, Insert(3, 1));
  SetText(1, 1, u"1");
  ASSERT_EQ(TRUE, SetFormula(2, 1, u"R1C1"));
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"R2C1+R1C1"));
  EXPECT_EQ(u"2", Text(3, 1));
  CaretAtEnd(1, 1);
  Type(u"0");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const auto* queue = static_cast<const qd::RecalcQueue*>(instance->recalc_queue);
    ASSERT_NE(queue, nullptr);
    // The walk goes depth first: B at level 1, then its reader C at level 2, and only then C again
    // as a direct reader of A. Both entries for C stay, because they differ in level.
    ASSERT_EQ(3, +queue->count);
    EXPECT_EQ(2, +queue->entries[0].cell);
    EXPECT_EQ(1, +queue->entries[0].level);
    EXPECT_EQ(3, +queue->entries[1].cell);
    EXPECT_EQ(2, +queue->entries[1].level);
    EXPECT_EQ(3, +queue->entries[2].cell);
    EXPECT_EQ(1, +queue->entries[2].level);
  });
  ClearLog();
  Send(WM_KEYDOWN, VK_DOWN, 0);
  // A is now 10, so B is 10 and C is 10 + 10 = 20. Had C run at level 1 before B, it would have
  // added B's old 1 and shown 11. The two logged results show that C's second entry causes no
  // second evaluation.
  EXPECT_EQ(u"10", Text(2, 1));
  EXPECT_EQ(u"20", Text(3, 1));
  EXPECT_EQ(2, Count(Log(), "GetFormulaResult"));
}

TEST(RecalcQueue, GrowsByDoublingAndKeepsIdsInOrder) {
  qd::RecalcQueue queue{};
  // Capacity after each of the nine additions: it starts at 2 and doubles only when a new entry
  // finds the queue full, so the third, fifth and ninth entries make it 4, 8 and 16.
  const int expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(i + 1, qd::AddRecalcEntry(&queue, 1, 10 + i, 1));
    EXPECT_EQ(expected[i], +queue.capacity) << "after entry " << i + 1;
  }
  // Cell 12 was added as the third entry, so its id is 3, one more than its index. Adding it again
  // raises that entry's reference count and leaves the total at 9.
  EXPECT_EQ(3, qd::AddRecalcEntry(&queue, 1, 12, 1)) << "an equal entry keeps its id";
  EXPECT_EQ(2, +queue.entries[2].references);
  EXPECT_EQ(9, +queue.count);
  // A request for 3 is held at 8, half of 16. A request for 0 is not held back and releases the
  // entries altogether.
  EXPECT_TRUE(qd::ResizeRecalcQueue(&queue, 3));
  EXPECT_EQ(8, +queue.capacity) << "never below half the capacity";
  EXPECT_TRUE(qd::ResizeRecalcQueue(&queue, 0));
  EXPECT_TRUE(queue.entries == nullptr);
  EXPECT_EQ(0, +queue.capacity);
}

TEST_F(Formulas, ModuleStatusesBecomeErrorWords) {
  struct Case {
    const char16_t* formula;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"STATUS(18)", u"REFERENCE"},  {u"STATUS(19)", u"CALCULATION"},   {u"STATUS(8)", u"UNSUPPORTED"},
      {u"STATUS(5)", u"FORMULA ERROR"}, {u"STATUS(0)", u"CALCULATION"},
  };
  ASSERT_EQ(kTable, Insert(1, 1));
  for (const Case& c : cases) {
    ASSERT_EQ(TRUE, SetFormula(1, 1, c.formula));
    // Ten characters are copied for the failure message, which fits every case: "STATUS(18)" has
    // ten, and "STATUS(8)" has nine plus its terminator. A shorter formula added to the table
    // would be read past its end.
    EXPECT_EQ(std::u16string(c.shown), Text(1, 1)) << std::string(c.formula, c.formula + 10);
  }
}

TEST_F(Formulas, AFormulaOverAWholeColumnIsAskedAgainWithTheRowCount) {
  ASSERT_EQ(kTable, Insert(3, 1));
  SetText(1, 1, u"1");
  SetText(2, 1, u"2");
  // The formula's own cell lies in the column it sums, yet the result is 1 + 2 = 3 and not a
  // circular reference.
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"COLUMNSUM(1)"));
  EXPECT_EQ(u"3", Text(3, 1));
  EXPECT_NE(0, Cells()[2].formula_flags & qd::kFormulaNeedsTotalRows);
}

TEST_F(Formulas, AnInvalidFormulaIsRefusedWithItsPosition) {
  ASSERT_EQ(kTable, Insert(1, 2));
  QDCELLFORMATPARAMS p{};
  EXPECT_EQ(0, SetFormula(1, 2, u"R1C1+?", &p));
  EXPECT_EQ(QDERR_PUBLIC(11 | 0x740), TakeError());
  // The position counts from 1: the question mark is the sixth character of "R1C1+?". The refused
  // text must not reach the record either.
  EXPECT_EQ(6, +p.formula_error);
  EXPECT_EQ(u"", StoredFormula(1));
}

TEST_F(Formulas, RemovingAFormulaEmptiesItsCell) {
  ASSERT_EQ(kTable, Insert(2, 1));
  SetText(1, 1, u"7");
  ASSERT_EQ(TRUE, SetFormula(2, 1, u"R1C1"));
  EXPECT_EQ(u"7", Text(2, 1));
  // Removal must also undo the link: the cell that was read no longer lists any reader, so later
  // edits there queue nothing for this cell.
  ASSERT_EQ(TRUE, SetFormula(2, 1, u""));
  EXPECT_EQ(u"", Text(2, 1));
  const int32_t* readers = Cells()[0].dependents;
  EXPECT_EQ(nullptr, readers);
}

TEST_F(Formulas, ANumberFormatShowsTheCellsOwnNumber) {
  ASSERT_EQ(kTable, Insert(1, 1));
  SetText(1, 1, u"3");
  // No formula is involved: the format is applied to the number typed in the cell, and the cell's
  // text itself is rewritten.
  ASSERT_EQ(TRUE, SetNumberFormat(1, 1, u"0.00"));
  EXPECT_EQ(u"3.00", Text(1, 1));
}

TEST(FormulaInput, NumbersReadWithAPointAndNoThousandsSeparator) {
  struct Case {
    const char16_t* text;
    char16_t decimal, thousands;
    const char16_t* expected;
  };
  // Thousands separators are dropped and the decimal sign becomes a point. In the last case the
  // comma is neither of the two separators given, and it is dropped all the same.
  const Case cases[] = {
      {u"1.234,5", u',', u'.', u"1234.5"},
      {u"1 234,5", u',', u' ', u"1234.5"},
      {u"1,234.5", u'.', u',', u"1234.5"},
      {u"1,234.5", u'.', u' ', u"1234.5"},
  };
  for (const Case& c : cases) {
    std::u16string text(c.text);
    // The conversion works in the string's own buffer and returns the new length, so the tail left
    // over from the longer input has to be cut off.
    text.resize(static_cast<size_t>(qd::PrepareFormulaInput(text.data(), static_cast<int>(text.size()), c.decimal,
                                                            c.thousands)));
    EXPECT_EQ(std::u16string(c.expected), text);
  }
}

TEST_F(Formulas, ReferencesFollowInsertedAndDeletedRows) {
  ASSERT_EQ(kTable, Insert(3, 1));
  SetText(1, 1, u"2");
  SetText(2, 1, u"3");
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"R1C1+R2C1"));
  CaretAtEnd(1, 1);
  // The new row goes in above the caret's row, so both references and the formula itself move down
  // by one; the formula is now in row 4, index 3, and its sum is unchanged.
  ASSERT_NE(0, Send(QDM_INSERTTABLEROWS, 1, 1));
  EXPECT_EQ(u"R2C1+R3C1", StoredFormula(3));
  EXPECT_EQ(u"5", Text(4, 1));
  // Row 2 now holds the 2 that the first reference reads. Deleting it breaks that reference, while
  // the second one moves up from row 3 to row 2 along with its cell.
  CaretAtEnd(2, 1);
  ASSERT_NE(0, Send(QDM_DELETETABLEROWS, 0, 0));
  EXPECT_EQ(u"R0C0+R2C1", StoredFormula(2)) << "the stand-in marks a reference into deleted rows";
  EXPECT_EQ(u"FORMULA ERROR", Text(3, 1));
}

TEST_F(Formulas, ReferencesFollowAnInsertedColumn) {
  QDINSERTTABLEPARAMS params{};
  params.position = -1;
  params.rows = 1;
  params.columns = 3;
  qd::CellDescription d{};
  d.width = 1000;
  // The parameters carry the cell description as raw bytes, so it is copied in rather than
  // assigned.
  std::memcpy(params.cell_description, &d, sizeof(d));
  ASSERT_EQ(kTable, Send(QDM_INSERTTABLE, 3, reinterpret_cast<LPARAM>(&params)));
  SetText(1, 1, u"2");
  SetText(1, 2, u"3");
  ASSERT_EQ(TRUE, SetFormula(1, 3, u"R1C1+R1C2"));
  CaretAtEnd(1, 1);
  ASSERT_NE(0, Send(QDM_INSERTTABLECOLUMN, 0, 0));
  // The column goes in to the left of the caret's cell, which shifts both operands and the formula
  // one place right: the formula moves from column 3 to column 4, index 3.
  EXPECT_EQ(u"R1C2+R1C3", StoredFormula(3));
  EXPECT_EQ(u"5", Text(1, 4));
}

TEST_F(Formulas, ReferencesStayWithFormulasOff) {
  ASSERT_EQ(kTable, Insert(3, 1));
  ASSERT_EQ(TRUE, SetFormula(3, 1, u"R1C1+R2C1"));
  ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x200));
  EXPECT_EQ(0, +Cells()[2].formula_status);
  const HGLOBAL inputs = Cells()[2].input_cells;
  EXPECT_EQ(nullptr, inputs) << "switching formulas off drops the links";
  CaretAtEnd(1, 1);
  ASSERT_NE(0, Send(QDM_INSERTTABLEROWS, 1, 1));
  // The cell moved down to row 4, but with formulas off its text is left alone, so it still names
  // rows 1 and 2.
  EXPECT_EQ(u"R1C1+R2C1", StoredFormula(3));
}

TEST_F(Formulas, TheA1OptionConvertsAtTheInterface) {
  ASSERT_EQ(kTable, Insert(2, 2));
  ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x10000));
  DWORD second = 0;
  Send(QDM_GETBEHAVIOROPTIONS, 0, reinterpret_cast<LPARAM>(&second));
  EXPECT_NE(0u, second & 0x10000);
  ASSERT_EQ(TRUE, SetFormula(2, 2, u"A1+B1"));
  // The record keeps row and column notation whatever the option says; A1 exists only in what is
  // passed in and read out. Switching back with 0x100 therefore shows the same formula as
  // R1C1+R1C2 without any rewriting of the cell.
  EXPECT_EQ(u"R1C1+R1C2", StoredFormula(3));
  EXPECT_EQ(u"A1+B1", ReadFormula(2, 2));
  // A conversion the module cannot make is reported and stored all the same.
  EXPECT_EQ(TRUE, SetFormula(2, 1, u"A1!"));
  EXPECT_EQ(QDERR_PUBLIC(5 | 0x740), TakeError());
  EXPECT_EQ(u"R1C1!", StoredFormula(2));
  ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x100));
  EXPECT_EQ(u"R1C1+R1C2", ReadFormula(2, 2));
}

class FormulasWithoutModule : public Formulas {
 protected:
  // As a member it is constructed before SetUp() and destroyed after TearDown(), so the module is
  // already missing when the fixture sends its first message.
  FormulaModuleAbsent absent_;
};

TEST_F(FormulasWithoutModule, FormulaCellsShowCalculationAndNothingIsRefusedLoudly) {
  ASSERT_EQ(kTable, Insert(2, 1));
  EXPECT_EQ(0, SetFormula(2, 1, u"R1C1"));
  EXPECT_EQ(QDERR_PUBLIC(9 | 0x740), TakeError());
  EXPECT_EQ(0, Send(QDM_GETFORMULAFUNCTIONS, 0, 0));
  // A formula that came in with a document: no input cells, "CALCULATION".
  ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x200));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // The message refuses a formula without the module, so this one is written straight into the
    // record, while formulas are off. The array has room for four characters and the terminator,
    // and it now belongs to the cell. Switching formulas on afterwards makes the editor take up a
    // formula it did not check.
    qd::CellRecord& cell = instance->first_block->cells[1];
    cell.formula = new WCHAR[5]{u'R', u'1', u'C', u'1', 0};
  });
  ASSERT_EQ(1, Send(QDM_SETBEHAVIOROPTIONS, 0, 0x80));
  EXPECT_EQ(u"CALCULATION", Text(2, 1));
  const HGLOBAL inputs = Cells()[1].input_cells;
  EXPECT_EQ(nullptr, inputs);
}

TEST_F(FormulasWithoutModule, LoadingIsTriedAgainAtTheNextCall) {
  EXPECT_EQ(0, Send(QDM_GETFORMULAFUNCTIONS, 0, 0));
  // A failed load must not be remembered: once the variable is gone, the same message succeeds in
  // the same editor. The fixture member unsets it again at the end, which does nothing for a
  // variable already removed.
  unsetenv("QD_FAKE_XLX_ABSENT");
  auto list = reinterpret_cast<HGLOBAL>(Send(QDM_GETFORMULAFUNCTIONS, 0, 0));
  ASSERT_NE(nullptr, list);
  // The comparison reads up to the first terminator, so it checks just the first name in the
  // block. The block is then unlocked and freed here, since the receiver owns it.
  EXPECT_EQ(std::u16string(u"SUM"), static_cast<const char16_t*>(GlobalLock(list)));
  GlobalUnlock(list);
  GlobalFree(list);
}

}  // namespace
}  // namespace qdtest
