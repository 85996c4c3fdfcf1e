// The table properties dialog over a cell attribute block: what its pages show, what OK
// writes back or refuses, the formula page with a formula module and without one, and the
// hosted dialog opened by the editor.
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/dialog_units.h"
#include "dialogs/open_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "qd34.h"
#include "qdwin/oleauto.h"

namespace dialogtest {
namespace {

using qd::CellFormat;

// The dialog's tabs by index; Run passes one of them as the start page.
constexpr int kFramePage = 0, kSizePage = 1, kFormulaPage = 2;

// A grid block as the editor builds it: every side carries the line at its place.
HGLOBAL GridBlock(int rows, int columns, int16_t outer, int16_t inner, int16_t extension,
                  const std::function<void(CellFormat&, int)>& adjust = nullptr) {
  // One CellFormat per cell follows the header, row by row: in a grid of two columns the cell in
  // row 1, column 1 is number 3.
  const size_t n = static_cast<size_t>(rows * columns);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(qd::CellAttrBlockHeader) + n * sizeof(CellFormat));
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const qd::CellAttrBlockHeader header{3405, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), extension};
  std::memcpy(bytes, &header, sizeof(header));
  auto* cells = reinterpret_cast<CellFormat*>(bytes + sizeof(header));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      CellFormat f{};
      // A side on the edge of the grid takes the outer line, the others the inner one. Neighbours
      // store their shared line twice with the same value, and in a single cell all four sides are
      // outer.
      f.borders[qd::kLeft] = c == 0 ? outer : inner;
      f.borders[qd::kRight] = c == columns - 1 ? outer : inner;
      f.borders[qd::kTop] = r == 0 ? outer : inner;
      f.borders[qd::kBottom] = r == rows - 1 ? outer : inner;
      f.margins[qd::kLeft] = f.margins[qd::kRight] = 36;
      f.background = qd::kColorShowThrough;
      f.row_options = qd::kRowMayBreak | qd::kRowNoHeader;
      // Runs last, so a test can override anything set above. It gets the cell's running number,
      // not its row and column.
      if (adjust) adjust(f, r * columns + c);
      std::memcpy(&cells[r * columns + c], &f, sizeof(f));
    }
  }
  GlobalUnlock(block);
  return block;
}

// Copies the cells out, so the result stays valid after the unlock and can be compared with a
// later state of the same block.
std::vector<CellFormat> Cells(HGLOBAL block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  qd::CellAttrBlockHeader header{};
  std::memcpy(&header, bytes, sizeof(header));
  std::vector<CellFormat> cells(static_cast<size_t>(header.rows * header.columns));
  std::memcpy(cells.data(), bytes + sizeof(header), cells.size() * sizeof(CellFormat));
  GlobalUnlock(block);
  return cells;
}

class TableDialog : public DialogTest {
 protected:
  // The formula module is loaded for all tests here, but just the formula page's tests hand it to
  // the dialog.
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    module_ = LoadLibraryW(u"qd34_fdlg.dll");
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // The record's contents go while the module they were used with is still loaded.
    Reset();
    FreeLibrary(module_);
    DialogTest::TearDown();
  }
  // Frees what the record holds now, which after OK may be strings the dialog put there in place
  // of the test's own. Clearing the record afterwards makes a second call harmless, so a loop can
  // call it after each case and TearDown once more.
  void Reset() {
    if (record_.block != nullptr) GlobalFree(record_.block);
    if (record_.settings.formula != nullptr) SysFreeString(record_.settings.formula);
    if (record_.settings.number_format != nullptr) SysFreeString(record_.settings.number_format);
    record_ = qd::TableAttributesDialogRecord{};
    QdTestResetMessageBoxes();
  }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  // Runs the dialog modally on the page; the script gets that page.
  LRESULT Run(int page, const std::function<void(HWND)>& script, int unit = qd::kUnitCentimetres) {
    // The test's script is copied into the lambda, which is kept in Script() beyond this
    // statement.
    Script() = [script](HWND host) {
      qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->page_window, nullptr);
      script(d->page_window);
      // Closes a dialog that the script left open or whose OK was refused, so that the modal call
      // returns. The result is then not kDialogConfirmed.
      if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
    };
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, false, page, &record_.header);
      record_.unit = unit;
      result = qd::OpenDialog(instance, qd::QDDLG_TABLEATTRIBUTES, 0, &record_);
    });
    return result;
  }
  // Presses OK and tells whether the dialog closed. The host is looked up first, because a
  // destroyed page no longer has a parent to ask for.
  static bool Ok(HWND page) {
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  static void Click(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // The field gets the focus before its text changes, which is the state a user's typing would
  // find.
  static void Type(HWND page, int id, const char16_t* text) {
    SetFocus(GetDlgItem(page, id));
    SetDlgItemTextW(page, id, text);
  }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  // No message box since the last reset reads as an empty string.
  static std::u16string LastMessage() {
    const WCHAR* text = QdTestLastMessageBoxText();
    return text != nullptr ? std::u16string(text) : std::u16string();
  }
  qd::TableAttributesDialogRecord record_{};
  HMODULE module_ = nullptr;
};

TEST_F(TableDialog, TheGridPresetGivesOuterLinesTheWidthAndInnerLinesHalfOfIt) {
  record_.block = GridBlock(2, 2, 0, 0, 2000);
  const LRESULT result = Run(kFramePage, [&](HWND page) {
    EXPECT_EQ(qd::TablePageData(page)->values.preset, qd::kGridPresetNone);
    // The field is in points and the block in twips, 20 to the point: 1 becomes 20 for the outer
    // lines and 10 for the inner ones.
    Type(page, qd::kTableLineWidth, u"1");
    Click(page, qd::kGridPresetGrid);
    EXPECT_EQ(qd::TablePageData(page)->values.preset, qd::kGridPresetGrid);
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(result, qd::kDialogConfirmed);
  const std::vector<CellFormat> cells = Cells(record_.block);
  // Cell 0 is the top left one, so its left side is outer and its right side inner. For cell 3, at
  // the bottom right, the bottom is outer and the top inner.
  EXPECT_EQ(cells[0].borders[qd::kLeft], 20);
  EXPECT_EQ(cells[0].borders[qd::kRight], 10);
  EXPECT_EQ(cells[3].borders[qd::kTop], 10);
  EXPECT_EQ(cells[3].borders[qd::kBottom], 20);
}

TEST_F(TableDialog, ThePresetFoundSelectsTheLinesAndTheLeftLinesWidth) {
  // Equal lines are All, inner lines of half the width Grid, and no inner lines Box. Inner lines
  // without outer ones match no preset and give 0; the left line is then missing, and the field
  // shows 0.75 instead.
  struct Case {
    int16_t outer, inner;
    int32_t preset;
    std::u16string width;
  } cases[] = {{20, 20, qd::kGridPresetAll, u"1.00"},
               {20, 10, qd::kGridPresetGrid, u"1.00"},
               {20, 0, qd::kGridPresetBox, u"1.00"},
               {0, 20, 0, u"0.75"}};
  for (const Case& c : cases) {
    record_.block = GridBlock(2, 2, c.outer, c.inner, 2000);
    Run(kFramePage, [&](HWND page) {
      const qd::TableAttributesPageData* data = qd::TablePageData(page);
      EXPECT_EQ(data->values.preset, c.preset) << c.outer << "/" << c.inner;
      EXPECT_EQ(Field(page, qd::kTableLineWidth), c.width);
      const bool all = c.preset == qd::kGridPresetAll;
      // The preview marks the inner line for All alone. Grid has inner lines too, but of another
      // width than the one in the field.
      EXPECT_EQ((data->values.frame.flags & qd::PreviewSelected(qd::kInnerVertical)) != 0, all);
      EXPECT_EQ((data->values.frame.flags & qd::PreviewSelected(qd::kLeft)) != 0, c.preset != 0);
    });
    Reset();
  }
}

TEST_F(TableDialog, TheAutomaticBackgroundIsStoredAsTheBackgroundBeneath) {
  record_.block = GridBlock(1, 1, 0, 0, 2000, [](CellFormat& f, int) { f.background = RGB(255, 0, 0); });
  Run(kFramePage, [&](HWND page) {
    HWND box = GetDlgItem(page, qd::kTableBackground);
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    int automatic = -1;
    for (int i = 0; i < count; ++i) {
      // The entry is found by its item data, so the test depends neither on its text nor on its
      // place in the list.
      if (static_cast<uint32_t>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == qd::kAutoColour) {
        automatic = i;
      }
    }
    ASSERT_GE(automatic, 0);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(automatic), 0);
    // Setting the selection in code sends no notification, so the page is told here.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kTableBackground, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(Cells(record_.block)[0].background, qd::kBeneathColour);
}

TEST_F(TableDialog, MarginsAndLinesWiderThanTheExtensionAreRefusedAndNothingIsWritten) {
  struct Case {
    int16_t lines;
    bool closes;
  } cases[] = {{150, false}, {100, true}};
  for (const Case& c : cases) {
    record_.block = GridBlock(1, 2, c.lines, c.lines, 1000, [](CellFormat& f, int) {
      f.margins[qd::kLeft] = 400;
      f.margins[qd::kRight] = 400;
    });
    const std::vector<CellFormat> before = Cells(record_.block);
    QdTestResetMessageBoxes();
    Run(kFramePage, [&](HWND page) {
      Click(page, qd::kGridPresetNone);  // clears, then the lines come back as they were
      Click(page, qd::kGridPresetAll);
      EXPECT_EQ(Ok(page), c.closes) << c.lines;
      if (!c.closes) {
        EXPECT_EQ(LastMessage(), u"The sum of all horizontal size settings is larger than the cell's extension.");
        EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kTableMarginLeft));
      }
    });
    const std::vector<CellFormat> after = Cells(record_.block);
    if (!c.closes) {
      // Compared byte by byte, so a refused OK may not have changed even one field of one cell.
      EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(CellFormat)), 0);
    } else {
      EXPECT_EQ(after[0].borders[qd::kRight], 100);
    }
    Reset();
  }
}

TEST_F(TableDialog, AMarginLargerThanTheExtensionIsRefusedOnItsField) {
  record_.block = GridBlock(1, 1, 0, 0, 1000);
  Run(kFramePage, [&](HWND page) {
    // In twips 5 cm are about 2835, far more than the extension of 1000. The margin is vertical,
    // yet it is held against the same limit.
    Type(page, qd::kTableMarginBottom, u"5");  // 5 cm
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"A cell margin is invalid or too large.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kTableMarginBottom));
  });
}

// A value on which the cells differ is shown as undecided, and OK leaves it alone unless the user
// decides. The rows have heights 300 and 500 and opposite break flags; just the header box is set,
// so it alone changes in both.
TEST_F(TableDialog, DifferingHeightsShowAtLeastEmptyAndOkKeepsEachCellsHeight) {
  record_.block = GridBlock(2, 1, 0, 0, 2000, [](CellFormat& f, int i) {
    f.minimum_height = static_cast<int16_t>(300 + 200 * i);
    if (i == 1) f.row_options = qd::kRowKeepTogether | qd::kRowNoHeader;
  });
  Run(kSizePage, [&](HWND page) {
    EXPECT_TRUE(Checked(page, qd::kTableAtLeast));
    EXPECT_EQ(Field(page, qd::kTableHeight), u"");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, qd::kTableHeight)));
    EXPECT_EQ(IsDlgButtonChecked(page, qd::kTableMayBreak), static_cast<UINT>(BST_INDETERMINATE));
    CheckDlgButton(page, qd::kTableHeaderRow, BST_CHECKED);
    EXPECT_TRUE(Ok(page));
  });
  const std::vector<CellFormat> cells = Cells(record_.block);
  EXPECT_EQ(cells[0].minimum_height, 300);
  EXPECT_EQ(cells[1].minimum_height, 500);
  EXPECT_EQ(cells[0].row_options, qd::kRowMayBreak | qd::kRowHeader) << "the break flags stay";
  EXPECT_EQ(cells[1].row_options, qd::kRowKeepTogether | qd::kRowHeader);
}

TEST_F(TableDialog, AHeightThatIsNoNumberOrDoesNotFitSixteenBitsIsRefused) {
  // The height is stored in a signed 16-bit field that ends at 32767, so 43200 must be refused
  // instead of wrapping round.
  for (const char16_t* text : {u"x", u"30"}) {  // 30 inches are 43200 twips
    record_.block = GridBlock(1, 1, 0, 0, 2000);
    QdTestResetMessageBoxes();
    Run(kSizePage, [&](HWND page) {
      // The command sent by Click doesn't move the radio mark, so the mark is set first and the
      // page is notified after.
      CheckRadioButton(page, qd::kTableAutoHeight, qd::kTableAtLeast, qd::kTableAtLeast);
      Click(page, qd::kTableAtLeast);
      Type(page, qd::kTableHeight, text);
      EXPECT_FALSE(Ok(page));
      EXPECT_EQ(LastMessage(), u"The alignment value is invalid.");
      EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kTableHeight));
    }, qd::kUnitInches);
    // Refused and then cancelled, the block keeps the height it was built with.
    EXPECT_EQ(Cells(record_.block)[0].minimum_height, 0);
    Reset();
  }
}

TEST_F(TableDialog, AutoStoresHeightZeroAndTheAlignmentGoesToEveryCell) {
  record_.block = GridBlock(1, 2, 0, 0, 2000, [](CellFormat& f, int) { f.minimum_height = 400; });
  Run(kSizePage, [&](HWND page) {
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kTableAlignment, CB_GETCURSEL, 0, 0), 0);
    CheckRadioButton(page, qd::kTableAutoHeight, qd::kTableAtLeast, qd::kTableAutoHeight);
    Click(page, qd::kTableAutoHeight);
    // Auto has no height to enter, so the field is disabled; the 400 the cells had is replaced by
    // 0.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kTableHeight)));
    SendDlgItemMessageW(page, qd::kTableAlignment, CB_SETCURSEL, 2, 0);
    EXPECT_TRUE(Ok(page));
  });
  for (const CellFormat& f : Cells(record_.block)) {
    EXPECT_EQ(f.minimum_height, 0);
    EXPECT_EQ(f.vertical_alignment, 2);
  }
}

// ---- the formula page ----

class FormulaPage : public TableDialog {
 protected:
  // Fills the record for a single cell with A1 references, the case in which a formula can be
  // edited. A null argument stays null in the record. The strings are made with SysAllocString
  // because Reset and the dialog free them as such, and the record must be empty on entry or its
  // old contents would leak.
  void Single(const char16_t* formula, const char16_t* format = nullptr) {
    record_.block = GridBlock(1, 1, 0, 0, 2000);
    record_.settings.value_type = 0;
    record_.settings.a1_notation = 1;
    record_.settings.cell_number = 1;
    record_.settings.columns = 1;
    record_.settings.formula = formula != nullptr ? SysAllocString(formula) : nullptr;
    record_.settings.number_format = format != nullptr ? SysAllocString(format) : nullptr;
    record_.formula_module = module_;
  }
};

TEST_F(FormulaPage, TwoCellsDisableTheFormulaYetStoreTypeAndFormat) {
  record_.block = GridBlock(1, 2, 0, 0, 2000);
  // 255 selects no entry in the value type list, as the CB_ERR below shows.
  record_.settings.value_type = 255;
  record_.formula_module = module_;
  const LRESULT result = Run(kFormulaPage, [&](HWND page) {
    // A formula belongs to one cell, so with two its controls are off. Value type and number
    // format apply to both cells and stay usable.
    for (int id : {qd::kFormulaFunctions, qd::kFormulaText, qd::kFormulaAdd, qd::kFormulaReferenceA1,
                   qd::kFormulaReferenceR1C1}) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
    }
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kFormulaValueType, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kFormulaNumberFormat, CB_GETCOUNT, 0, 0), 3);
    SendDlgItemMessageW(page, qd::kFormulaValueType, CB_SETCURSEL, 1, 0);
    SetDlgItemTextW(page, qd::kFormulaNumberFormat, u"0.00");
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(result, qd::kDialogConfirmed);
  EXPECT_EQ(Held(record_.settings.value_type), 1);
  ASSERT_NE(Held(record_.settings.number_format), nullptr);
  EXPECT_EQ(std::u16string(record_.settings.number_format), u"0.00");
  // The disabled formula must not come back as an empty string; it stays null.
  EXPECT_EQ(Held(record_.settings.formula), nullptr);
}

TEST_F(FormulaPage, AddAppendsTheChosenFunctionWithTheCaretAtTheEnd) {
  Single(u"A1+");
  Run(kFormulaPage, [&](HWND page) {
    HWND functions = GetDlgItem(page, qd::kFormulaFunctions);
    EXPECT_EQ(SendMessageW(functions, CB_GETCURSEL, 0, 0), 2) << "the first entry beginning with SUM";
    Click(page, qd::kFormulaAdd);
    EXPECT_EQ(Field(page, qd::kFormulaText), u"A1+SUM()");
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(page, qd::kFormulaText, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    // The three characters of "A1+" and the five of "SUM()" put the end at 8. Equal start and end
    // mean a caret without a selection.
    EXPECT_EQ(start, 8u);
    EXPECT_EQ(end, 8u);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kFormulaText));
  });
}

TEST_F(FormulaPage, TheReferenceRadiosConvertTheFormulaOrFlipBack) {
  Single(u"A1+1");
  Run(kFormulaPage, [&](HWND page) {
    // The mark is moved before the page hears of it, as a real click would do. When the conversion
    // fails, the page has to move it back itself.
    CheckRadioButton(page, qd::kFormulaReferenceA1, qd::kFormulaReferenceR1C1, qd::kFormulaReferenceR1C1);
    Click(page, qd::kFormulaReferenceR1C1);
    // A1 is column A in row 1, hence R1C1; the constant stays as it is.
    EXPECT_EQ(Field(page, qd::kFormulaText), u"R1C1+1");
    // This text can't be parsed, so the change back to A1 is refused with a message and the field
    // keeps its text.
    SetDlgItemTextW(page, qd::kFormulaText, u"R1C1+!");
    CheckRadioButton(page, qd::kFormulaReferenceA1, qd::kFormulaReferenceR1C1, qd::kFormulaReferenceA1);
    Click(page, qd::kFormulaReferenceA1);
    EXPECT_TRUE(Checked(page, qd::kFormulaReferenceR1C1)) << "the other radio again";
    EXPECT_EQ(Field(page, qd::kFormulaText), u"R1C1+!");
    EXPECT_EQ(LastMessage(), u"Formula error: Invalid reference.");
  });
}

TEST_F(FormulaPage, AFaultyFormulaIsRefusedWithItsFaultSelected) {
  // The position is the zero-based index of the fault. In "A1+#" the # is at 3; in "SUM()+1" the
  // parameter is missed at the closing bracket, which is at 4. The one character there is
  // selected.
  struct Case {
    const char16_t* formula;
    const char16_t* message;
    DWORD position;
  } cases[] = {{u"A1+#", u"Formula error: Invalid syntax.", 3},
               {u"SUM()+1", u"Formula error: Invalid number of parameters.", 4}};
  for (const Case& c : cases) {
    Single(c.formula);
    QdTestResetMessageBoxes();
    Run(kFormulaPage, [&](HWND page) {
      EXPECT_FALSE(Ok(page));
      EXPECT_EQ(LastMessage(), c.message);
      DWORD start = 0, end = 0;
      SendDlgItemMessageW(page, qd::kFormulaText, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                          reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, c.position);
      EXPECT_EQ(end, c.position + 1);
    });
    EXPECT_EQ(std::u16string(record_.settings.formula), c.formula) << "Cancel keeps the caller's string";
    Reset();
  }
}

TEST_F(FormulaPage, OkStoresTheFirst199CharactersAndTheReferenceStyle) {
  Single(u"1");
  // Kept for comparing addresses. The string behind it must not be read after OK, since the dialog
  // has freed it by then.
  WCHAR* callers = record_.settings.formula;
  // Longer than the 199 characters that are stored, and all digits, so the cut version is a valid
  // formula too.
  const std::u16string typed(250, u'7');
  const LRESULT result = Run(kFormulaPage, [&](HWND page) {
    SetDlgItemTextW(page, qd::kFormulaText, typed.c_str());
    // The mark is set without a notification, so nothing is converted; OK reads the style from the
    // radio buttons.
    CheckRadioButton(page, qd::kFormulaReferenceA1, qd::kFormulaReferenceR1C1, qd::kFormulaReferenceR1C1);
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(result, qd::kDialogConfirmed);
  ASSERT_NE(Held(record_.settings.formula), nullptr);
  EXPECT_NE(Held(record_.settings.formula), callers) << "a new string; the old one was freed once";
  EXPECT_EQ(std::u16string(record_.settings.formula), typed.substr(0, 199));
  EXPECT_EQ(Held(record_.settings.a1_notation), 0) << "R1C1";
}

TEST_F(FormulaPage, DifferentFormatsStayNullAndAnEmptiedBoxStoresTheEmptyString) {
  // The placeholder for differing formats, left untouched, comes back as null. A box the user
  // emptied is a choice of its own and comes back as a string.
  struct Case {
    bool empty_it;
    bool null_after;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    Single(nullptr, u"");
    Run(kFormulaPage, [&](HWND page) {
      EXPECT_EQ(Field(page, qd::kFormulaNumberFormat), u"<different>");
      if (c.empty_it) SetDlgItemTextW(page, qd::kFormulaNumberFormat, u"");
      EXPECT_TRUE(Ok(page));
    });
    EXPECT_EQ(Held(record_.settings.number_format) == nullptr, c.null_after);
    if (!c.null_after) {
      EXPECT_EQ(std::u16string(record_.settings.number_format), u"");
    }
    Reset();
  }
}

TEST_F(FormulaPage, AnInvalidNumberFormatIsRefusedWithItsFaultSelected) {
  Single(nullptr, u"0.00");
  Run(kFormulaPage, [&](HWND page) {
    SetDlgItemTextW(page, qd::kFormulaNumberFormat, u"0.0x");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"The number format string is invalid.");
    const auto selection = static_cast<DWORD>(SendDlgItemMessageW(page, qd::kFormulaNumberFormat, CB_GETEDITSEL, 0, 0));
    // CB_GETEDITSEL packs start and end into the low and high word. The x in "0.0x" is at index 3,
    // so the selection runs from 3 to 4.
    EXPECT_EQ(LOWORD(selection), 3);
    EXPECT_EQ(HIWORD(selection), 4);
  });
  EXPECT_EQ(std::u16string(record_.settings.number_format), u"0.00") << "Cancel keeps the caller's string";
}

// OK checks the formula before the number format. The first attempt therefore stops at the formula
// without a message, and the format's message appears once the formula field is empty.
TEST_F(FormulaPage, WithoutTheModuleTheListsStayEmptyAndTheChecksRefuse) {
  Single(u"A1");
  record_.formula_module = component_;  // a module without the formula entries
  Run(kFormulaPage, [&](HWND page) {
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kFormulaFunctions, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kFormulaNumberFormat, CB_GETCOUNT, 0, 0), 0);
    CheckRadioButton(page, qd::kFormulaReferenceA1, qd::kFormulaReferenceR1C1, qd::kFormulaReferenceR1C1);
    Click(page, qd::kFormulaReferenceR1C1);
    // The same flip back as after a failed conversion, here because there is nothing to convert
    // with.
    EXPECT_TRUE(Checked(page, qd::kFormulaReferenceA1)) << "no conversion";
    EXPECT_FALSE(Ok(page)) << "a formula is refused";
    EXPECT_EQ(QdTestMessageBoxCount(), 0u) << "silently";
    SetDlgItemTextW(page, qd::kFormulaText, u"");
    SetDlgItemTextW(page, qd::kFormulaNumberFormat, u"0.00");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"The number format string is invalid.");
  });
}

// ---- opened by the editor ----

class EditorTableDialog : public DialogTest {
 protected:
  // Rows go in the low word and columns in the high word, so 2 by 2 is 0x00020002. The selection
  // is then set to position 0, which puts the caret into the table's first cell; the dialog opens
  // just for cells.
  void InsertTable(uint32_t rows, uint32_t columns) {
    ASSERT_NE(Send(QDM_INSERTTABLE, 0, static_cast<LPARAM>(rows | columns << 16)), 0);
    int32_t positions[2] = {0, 0};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
};

TEST_F(EditorTableDialog, HostedOkSendsTheBlockAndTheSettingsToTheEditor) {
  InsertTable(2, 2);
  // The 1 in the high word asks for the hosted dialog, and the call returns its window at once.
  // Without it the message runs the dialog modally and returns the outcome.
  auto host = reinterpret_cast<HWND>(Send(QDM_TABLEATTRDIALOG, MAKEWPARAM(255, 1)));
  ASSERT_TRUE(IsWindow(host));
  // Taken while the host exists; after OK neither the descriptor nor the page may be used.
  HWND page = qd::DescriptorOfPage(host)->page_window;
  ASSERT_NE(page, nullptr);
  StartSpy();
  SendMessageW(host, WM_COMMAND, IDOK, 0);
  StopSpy();
  EXPECT_FALSE(IsWindow(host));
  int applied = 0;
  for (const SeenMessage& m : Seen()) {
    // The spy sees other messages too. Both parameters must be set, as the block and the settings
    // travel together in one message, and a second one would apply the change twice.
    if (m.message == QDM_APPLYTABLEATTRBLOCK && m.window == editor_) {
      ++applied;
      EXPECT_NE(m.wparam, 0u);
      EXPECT_NE(m.lparam, 0);
    }
  }
  EXPECT_EQ(applied, 1);
}

TEST_F(EditorTableDialog, ModalOkAppliesTheEditedBlockToTheSelectedCells) {
  InsertTable(1, 1);
  // This script gets the host itself and not the page, so it finds the page through the
  // descriptor.
  Script() = [](HWND host) {
    HWND page = qd::DescriptorOfPage(host)->page_window;
    SetFocus(GetDlgItem(page, qd::kTableLineWidth));
    SetDlgItemTextW(page, qd::kTableLineWidth, u"1");
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kGridPresetBox, BN_CLICKED), 0);
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  // The modal call answers 2 for OK, 1 for Cancel and 0 when no dialog was opened.
  EXPECT_EQ(Send(QDM_TABLEATTRDIALOG, 255), 2);
  // Without a script nothing presses OK, and the dialog ends as cancelled.
  Script() = nullptr;
  EXPECT_EQ(Send(QDM_TABLEATTRDIALOG, 255), 1) << "cancelled";
  uint32_t bits = 0;
  ASSERT_NE(Send(QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)), 0);
  // The lowest four bits stand for the four sides, so 0xF means that all are drawn.
  EXPECT_EQ(bits & 0xF, 0xFu) << "the box's four lines";
}

TEST_F(EditorTableDialog, AModalChangeIsOneUndoStepReplayedWithItsBlock) {
  InsertTable(1, 1);
  // Removes the step left by inserting the table. Otherwise the undo checks below could take that
  // one back as well.
  Send(QDM_CLEARUNDO, 0);
  // Asks the editor anew on each call, so the same check serves before the change and after undo
  // and redo.
  const auto borders = [&]() {
    uint32_t bits = 0;
    EXPECT_NE(Send(QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)), 0);
    return bits & 0xF;
  };
  ASSERT_EQ(borders(), 0u);
  Script() = [](HWND host) {
    HWND page = qd::DescriptorOfPage(host)->page_window;
    SetFocus(GetDlgItem(page, qd::kTableLineWidth));
    SetDlgItemTextW(page, qd::kTableLineWidth, u"1");
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kGridPresetBox, BN_CLICKED), 0);
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(Send(QDM_TABLEATTRDIALOG, 255), 2);
  Script() = nullptr;
  ASSERT_EQ(borders(), 0xFu);
  // The low word holds the kind of the next step to undo; the rest is masked off.
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, 22) << "one record of the table format kind";
  EXPECT_EQ(Send(QDM_UNDO, 0), 1);
  EXPECT_EQ(borders(), 0u) << "undo takes the box away";
  EXPECT_EQ(Send(QDM_REDO, 0), 1);
  EXPECT_EQ(borders(), 0xFu) << "redo applies the dialog's block again, without the dialog";
  EXPECT_EQ(Send(QDM_TABLEATTRDIALOG, 255), 1) << "a cancelled dialog records nothing";
  // If the cancelled dialog had left a step, this undo would take back that one, and the box would
  // still be there below.
  EXPECT_EQ(Send(QDM_UNDO, 0), 1);
  EXPECT_EQ(borders(), 0u);
}

TEST_F(EditorTableDialog, OutsideCellsTheDialogDoesNotOpen) {
  // A script that runs at all fails the test, as it needs an open dialog. The returned 0 alone
  // would not show that one had appeared for a moment.
  Script() = [](HWND) { ADD_FAILURE() << "no dialog"; };
  EXPECT_EQ(Send(QDM_TABLEATTRDIALOG, 255), 0);
}

}  // namespace
}  // namespace dialogtest
