// The headers and footers, columns and frames pages of the page setup dialog, run modally over
// records built by hand so that mixed values and column blocks can be set exactly; and the
// margins page's column fit.
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/colour_combo.h"
#include "dialogs/column_rules.h"
#include "dialogs/dialog_units.h"
#include "dialogs/page_setup_dialog.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"

namespace dialogtest {
namespace {

// Runs the page setup dialog modally over records whose section blocks are built by the tests, so
// that mixed values and column lists are exact to the twip. Tests change the fixture's format and
// columns first; these are copied into six blocks when the first run starts or when asked for, and
// a script then works one page. The blocks survive the run, so results are read from them
// afterwards and a second run in the same test continues from the first. Values are typed in the
// page's unit but stored in twips. The last test replaces the sent notifications with simulated
// mouse and key input.
class SeparatorScope {
 public:
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

// A page 11880 twips wide (text 9000 between margins of an inch) and 16839 high, one column.
qd::SectionFormat PlainFormat() {
  qd::SectionFormat f{};
  // The top bit is the portrait flag. Bit 0x20 goes with equal columns; tests of unequal widths
  // clear it and set 0x40 instead.
  f.flags = 0x80000000 | 0x200 | 0x20;
  f.text_width = 11880;
  f.text_height = 16839;
  // The sides are indexed left, top, right, bottom: 11880 less twice 1440 leaves the 9000 of text.
  f.margins[0] = f.margins[2] = 1440;
  f.margins[1] = f.margins[3] = 1000;
  f.header_distance = f.first_header_distance = f.footer_distance = f.first_footer_distance = 567;
  f.columns = 1;
  f.column_gap = 600;
  for (int16_t& d : f.border_distances) d = 454;
  // The value that stands for the automatic colour.
  for (uint32_t& c : f.border_colors) c = 0x40000000;
  f.border_flags = 0x1F0000;  // every pair at its second state
  return f;
}

// Owns the six blocks of the record. format_ and columns_ are only patterns: once blocks exist, a
// change to them has no effect until MakeBlocks is called or FreeBlocks lets the next Run make new
// ones.
class SetupPages : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    format_ = PlainFormat();
  }
  void TearDown() override {
    // Goes through the record's slots, so a block that the dialog enlarged is freed in place of
    // the one first made.
    FreeBlocks();
    DialogTest::TearDown();
  }
  // Each of the six blocks a copy of `format_` with `columns_` behind it.
  void MakeBlocks() {
    // The old blocks must go first, as clearing the record would lose their addresses.
    FreeBlocks();
    // This resets the unit too, so a test that wants another unit has to set it after MakeBlocks.
    record_ = qd::PageSetupDialogRecord{};
    record_.unit = qd::kUnitMillimetres;
    record_.scope = qd::kScopeDocument;
    record_.smallest_text_width = smallest_;
    record_.smallest_text_height = 300;
    for (auto** slot : Slots()) {
      // The column values lie directly behind the structure: first the widths, then the gaps
      // between them. Three columns bring 3 + 2 = 5 values, and an empty list adds nothing.
      const size_t bytes = sizeof(qd::SectionFormat) + columns_.size() * sizeof(int32_t);
      *slot = static_cast<qd::SectionFormat*>(GlobalAlloc(GPTR, bytes));
      **slot = format_;
      if (!columns_.empty()) std::memcpy(*slot + 1, columns_.data(), columns_.size() * sizeof(int32_t));
    }
  }
  // Hands out the addresses of the slots and not the block pointers, so that the loops can fill
  // and clear them.
  std::vector<qd::SectionFormat**> Slots() {
    return {&record_.edited[0],    &record_.edited[1],           &record_.reference[0],
            &record_.reference[1], &record_.margin_reference[0], &record_.margin_reference[1]};
  }
  // Clearing each slot makes a second call harmless and tells Run that blocks are needed again.
  void FreeBlocks() {
    for (auto** slot : Slots()) {
      if (*slot != nullptr) GlobalFree(*slot);
      *slot = nullptr;
    }
  }
  // Runs the dialog modally on the page over the current blocks (made when none exist yet).
  LRESULT Run(int first_page, const std::function<void(HWND)>& script) {
    // Existing blocks are kept, so that a second run sees what the first one confirmed.
    if (record_.edited[0] == nullptr) MakeBlocks();
    Script() = [script](HWND host) {
      HWND page = qd::DescriptorOfPage(host)->page_window;
      ASSERT_NE(page, nullptr);
      script(page);
      // Ends a dialog that the script left open; the edits made so far stay in the record.
      if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
    };
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, false, first_page, &record_.header);
      result = qd::OpenDialog(instance, qd::QDDLG_PAGESETUP, 0, &record_);
    });
    return result;
  }
  // Slot 1 holds the whole document's block and slot 0 the section's. It is looked up at each call
  // because growing the columns can replace the block.
  qd::SectionFormat& Document() { return *record_.edited[1]; }
  // Take this pointer only after the run, since a grown block may have moved.
  const int32_t* Columns() { return qd::ColumnValues(record_.edited[1]); }
  static qd::PageSetupPageData* Data(HWND page) {
    return static_cast<qd::PageSetupPageData*>(qd::DescriptorOfPage(page)->page_data);
  }
  static int Selection(HWND page, int list) {
    return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0));
  }
  static std::u16string Item(HWND page, int list, int index) {
    WCHAR text[128] = {};
    SendDlgItemMessageW(page, list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  static void Choose(HWND page, int list, int index) {
    SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
  }
  // Sends the page the notification of a click without touching the button itself; ClickAt goes
  // through real input.
  static void Click(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // A width or gap typed and left.
  static void Enter(HWND page, int id, const char16_t* text) {
    // Setting the text moves no focus, so the notification of leaving the field, on which the page
    // takes over the value, is sent by hand.
    SetDlgItemTextW(page, id, text);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  static bool Ok(HWND page) {
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  static std::u16string LastMessage() { return QdTestLastMessageBoxText(); }

  qd::PageSetupDialogRecord record_{};
  qd::SectionFormat format_{};
  std::vector<int32_t> columns_;
  int32_t smallest_ = 300;
};

TEST_F(SetupPages, ConfirmedValuesStayWithTheirScope) {
  SeparatorScope point(u'.');
  MakeBlocks();
  // Must follow MakeBlocks, which sets millimetres.
  record_.unit = qd::kUnitInches;
  EXPECT_EQ(Run(0,
                [](HWND page) {
                  SetDlgItemTextW(page, qd::kSetupWidth, u"10");  // 14400 twips
                  // Sent straight to the page, so the dialog stays open; 0 means that the page
                  // accepted and stored its values.
                  EXPECT_EQ(SendMessageW(page, WM_COMMAND, IDOK, 0), 0) << "the host leaving the page";
                  Choose(page, qd::kMarginsScope, 1);
                  // 11880 / 1440 = 8.25 inches: the 10 inches belong to the document's block
                  // alone.
                  EXPECT_EQ(Field(page, qd::kSetupWidth), u"8.250") << "the section's own width";
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(record_.scope, qd::kScopeSection);
  EXPECT_EQ(record_.edited[1]->text_width, 14400) << "confirmed for the whole document";
  EXPECT_EQ(record_.edited[0]->text_width, 11880);
}

// ---- headers and footers ----

TEST_F(SetupPages, AHeaderDistanceMayBeHalfThePageHeight) {
  SeparatorScope point(u'.');
  MakeBlocks();
  record_.unit = qd::kUnitCentimetres;
  EXPECT_EQ(Run(1,
                [](HWND page) {
                  SetDlgItemTextW(page, qd::kHeaderDistance, u"14.86");  // 8425 twips
                  EXPECT_FALSE(Ok(page));
                  EXPECT_EQ(LastMessage(), u"The distance is too large.");
                  EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kHeaderDistance));
                  SetDlgItemTextW(page, qd::kFirstFooterDistance, u"x");
                  // The header distance is now exactly at the limit and passes, so the fault left
                  // is the unreadable footer field.
                  SetDlgItemTextW(page, qd::kHeaderDistance, u"14.85");  // 8419 twips
                  EXPECT_FALSE(Ok(page));
                  EXPECT_EQ(LastMessage(), u"Invalid value.");
                  EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kFirstFooterDistance));
                  SetDlgItemTextW(page, qd::kFirstFooterDistance, u"");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Document().header_distance, 8419) << "half of 16839, the remainder dropped";
  EXPECT_EQ(Document().first_footer_distance, -1) << "empty keeps each section's";
  record_.unit = qd::kUnitInches;
  Run(1, [](HWND page) {
    // Inches are shown to three decimals, which allows a value just over the limit: 5.847 × 1440 =
    // 8419.68, rounded to 8420 against 8419.
    SetDlgItemTextW(page, qd::kHeaderDistance, u"5.847");  // 8420 twips
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"The distance is too large.");
  });
}

TEST_F(SetupPages, AFooterOfNoneUnchecksTheEvenBoxAndConfirmsItsNoneBit) {
  format_.flags |= 0x1 | 0x2000000 | 0x4 | 0x8000000 | 0x100000 | 0x8000;
  // The bits that this page has no business changing; they are compared again after OK.
  const uint32_t kept = format_.flags & 0xC0C07F70;
  EXPECT_EQ(Run(1,
                [](HWND page) {
                  EXPECT_EQ(IsDlgButtonChecked(page, qd::kEvenFooters), static_cast<UINT>(BST_CHECKED));
                  Choose(page, qd::kFooterKind, 0);
                  EXPECT_EQ(IsDlgButtonChecked(page, qd::kEvenFooters), static_cast<UINT>(BST_UNCHECKED));
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kEvenFooters)));
                  // Another kind enables the box again, so its state follows each choice and is
                  // not fixed by the first one.
                  Choose(page, qd::kFooterKind, 2);
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, qd::kEvenFooters)));
                  Choose(page, qd::kFooterKind, 0);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  const uint32_t flags = Document().flags;
  EXPECT_EQ(flags & 0x20000000u, 0x20000000u);
  EXPECT_EQ(flags & 0x4000000u, 0x4000000u) << "the footer's none bit";
  // Both bits of the even footer are clear, although one of them was set in the format above.
  EXPECT_EQ(flags & 0x208000u, 0u);
  EXPECT_EQ(flags & 0xC0C07F70u, kept);
  // The format came in with 0x100000 and leaves with 0x80: the even header's bit is chosen by the
  // kind of the header beside it.
  EXPECT_EQ(flags & 0x100080u, 0x80u) << "checked beside an own header";
}

TEST_F(SetupPages, OwnOrContinuedHeadersGiveTheEvenHeaderTheirKind) {
  // Entry 2 is an own header and entry 1 a continued one. The same checked box must give a
  // different bit for each, and the other bit must stay clear.
  const struct {
    int entry;
    uint32_t even;
  } cases[] = {{2, 0x80}, {1, 0x100000}};
  for (const auto& c : cases) {
    FreeBlocks();
    format_ = PlainFormat();
    // Each case starts from fresh blocks, as the bits written by the one before would still be
    // set.
    MakeBlocks();
    Run(1, [&](HWND page) {
      Choose(page, qd::kHeaderKind, c.entry);
      CheckDlgButton(page, qd::kEvenHeaders, BST_CHECKED);
      EXPECT_TRUE(Ok(page));
    });
    EXPECT_EQ(Document().flags & 0x10100080u, c.even) << c.entry;
  }
}

TEST_F(SetupPages, DifferingFirstPageHeadersStayEachSectionsOwn) {
  format_.flags |= 0x1000000 | 0x4000000 | 0x8000000;  // kind 1 mixed: none of its bits
  Run(1, [](HWND page) {
    // Sections that differ leave the list without a selection, and OK then writes no kind for
    // them.
    EXPECT_EQ(Selection(page, qd::kFirstHeaderKind), -1);
    EXPECT_EQ(Selection(page, qd::kHeaderKind), 0);
    EXPECT_EQ(Item(page, qd::kHeaderKind, 1), u"All sections equal");
    Choose(page, qd::kHeadersScope, 1);
    EXPECT_EQ(Item(page, qd::kHeaderKind, 1), u"Same as previous section") << "the section's strings";
    EXPECT_EQ(Item(page, qd::kFirstHeaderKind, 0), u"Same as other pages");
    // Back to the whole document, because OK goes by the scope chosen last.
    Choose(page, qd::kHeadersScope, 0);
    EXPECT_TRUE(Ok(page));
  });
  // No kind was written for the first page's header, so the mixed state is still readable in the
  // block.
  EXPECT_EQ(Document().flags & 0x2020002u, 0u);
  EXPECT_EQ(Document().flags & 0x1000000u, 0x1000000u);
}

// ---- columns ----

TEST_F(SetupPages, TheLeftAndRightPresetsSplitOneToTwoAndShowAgain) {
  for (const int preset : {qd::kColumnsLeft, qd::kColumnsRight}) {
    FreeBlocks();
    MakeBlocks();
    Run(2, [&](HWND page) {
      // Focus alone chooses the preset, as with the orientation buttons.
      SetFocus(GetDlgItem(page, preset));
      EXPECT_TRUE(Ok(page));
    });
    ASSERT_EQ(Document().columns, 2);
    const int32_t* v = Columns();
    // One gap of 600 leaves 8400 of the 9000; a third is 2800 and two thirds are 5600.
    EXPECT_EQ(v[0], preset == qd::kColumnsLeft ? 2800 : 5600);
    EXPECT_EQ(v[1], preset == qd::kColumnsLeft ? 5600 : 2800);
    // The equal-width bit has given way to the bit for widths of their own.
    EXPECT_EQ(Document().flags & 0x60u, 0x40u);
    // A new dialog over the same blocks has to recognise the preset from the stored widths.
    Run(2, [&](HWND page) { EXPECT_EQ(Data(page)->column_preset, preset); });
  }
}

TEST_F(SetupPages, ATypedCountTooManyForTheWidthIsKeptAndReported) {
  Run(2, [&](HWND page) {
    HWND count = GetDlgItem(page, qd::kColumnCount);
    SetFocus(count);
    // Setting the text makes the edit control report a change, so the count is applied at once,
    // without OK. Eleven gaps of 600 leave 2400, or 200 for each of 12 columns, which is below the
    // smallest width of 300.
    SetWindowTextW(count, u"12");
    EXPECT_EQ(LastMessage(), u"The column width is too small.");
    EXPECT_EQ(GetFocus(), count);
    EXPECT_EQ(Field(page, qd::kColumnWidth1), u"3.5") << "200 twips in mm";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, qd::kColumnScroll)));
    SendMessageW(page, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(GetDlgItem(page, qd::kColumnScroll)));
    // Three columns are shown at a time, so the last position is 12 - 3 + 1 = 10.
    EXPECT_EQ(Data(page)->first_column, 10);
    SendMessageW(page, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(page, qd::kColumnScroll)));
    EXPECT_EQ(Data(page)->first_column, 10) << "scrolling stops";
    SendMessageW(page, WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(GetDlgItem(page, qd::kColumnScroll)));
    // A page is three columns: 10 - 3 = 7.
    EXPECT_EQ(Data(page)->first_column, 7);
    EXPECT_EQ(Field(page, 61), u"7");
  });
  ASSERT_EQ(Document().columns, 12) << "Cancel returns the grown block";
  EXPECT_EQ(GlobalSize(record_.edited[1]), qd::ColumnBlockBytes(12));
  EXPECT_EQ(qd::ColumnBlockBytes(12), 196u);
  EXPECT_EQ(Columns()[0], 200);
  // The twelve widths take indices 0 to 11, so index 12 is the first gap.
  EXPECT_EQ(Columns()[12], 600);
}

TEST_F(SetupPages, ABlockThatCannotGrowKeepsTheCountAndSaysNothing) {
  Run(2, [](HWND page) {
    HWND count = GetDlgItem(page, qd::kColumnCount);
    SetFocus(count);
    // The failure is switched on around the text change only; otherwise it could hit an allocation
    // that has nothing to do with the block.
    QdTestFailAllocations(1, FALSE);
    SetWindowTextW(count, u"4");
    QdTestFailAllocations(0, FALSE);
    // The count must not rise without room for its values, or readers of the block would run past
    // its end.
    EXPECT_EQ(Data(page)->record.edited[1]->columns, 1);
    EXPECT_EQ(QdTestMessageBoxCount(), 0u);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, qd::kColumnScroll)));
  });
  EXPECT_EQ(Document().columns, 1);
}

TEST_F(SetupPages, TypedWidthsShareTheRestAndGapsTakeFromTheNextColumn) {
  SeparatorScope point(u'.');
  format_.columns = 3;
  format_.flags = (format_.flags & ~0x20u) | 0x40;
  // Three widths, then two gaps of zero; together they fill the text width of 9000.
  columns_ = {3000, 3000, 3000, 0, 0};
  EXPECT_EQ(Run(2,
                [&](HWND page) {
                  // The first column gives up 2000, which the other two share: 4000 each.
                  Enter(page, qd::kColumnWidth1, u"17.64");  // 1000 twips
                  // The new gap takes its 500 from the column behind it, so column 2 falls from
                  // 4000 to 3500. The sum is again 1000 + 3500 + 4000 + 500 = 9000.
                  Enter(page, qd::kColumnGap1, u"8.82");     // 500 twips
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  const int32_t* v = Columns();
  EXPECT_EQ(v[0], 1000);
  EXPECT_EQ(v[1], 3500);
  EXPECT_EQ(v[2], 4000);
  EXPECT_EQ(v[3], 500);
}

TEST_F(SetupPages, AColumnLineWiderThanEveryGapIsRefused) {
  SeparatorScope point(u'.');
  format_.columns = 2;
  columns_ = {4400, 4400, 100};
  format_.flags = (format_.flags & ~0x20u) | 0x40;
  Run(2, [](HWND page) {
    Choose(page, qd::kColumnLine, 1);
    // 10 points are 200 twips, wider than the only gap of 100.
    SetDlgItemTextW(page, qd::kColumnLineWidth, u"10");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"The line's width is larger than the column distance.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kColumnLineWidth));
    // 5 points are 100 twips, exactly the gap, which is still allowed.
    SetDlgItemTextW(page, qd::kColumnLineWidth, u"5");
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(Document().separator_width, 100);
}

TEST_F(SetupPages, TheMarginsPageNarrowsTheLastColumnOrRefuses) {
  SeparatorScope point(u'.');
  format_.columns = 2;
  format_.flags = (format_.flags & ~0x20u) | 0x40;
  // Two widths and a gap that fill the 9000 exactly, so a narrower page must take something away.
  columns_ = {4000, 4000, 1000};
  EXPECT_EQ(Run(0,
                [](HWND page) {
                  SetDlgItemTextW(page, qd::kSetupWidth, u"176.39");  // 10000 twips: text 7120
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Columns()[1], 2120) << "text 7120: the last column gives up 1880";
  Run(0, [](HWND page) {
    // 100 mm are 5669 twips and leave 2789 of text. The first column and the gap alone need 5000,
    // so narrowing the last column cannot help and the page refuses.
    SetDlgItemTextW(page, qd::kSetupWidth, u"100");  // text 2789: column 2 would be negative
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"The sum of all column widths is larger than the page's width.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kSetupWidth));
  });
}

// ---- frames ----

TEST_F(SetupPages, NoFrameShowsNoneAtThreeQuartersOfAPointInTheAutomaticColour) {
  SeparatorScope point(u'.');
  Run(3, [](HWND page) {
    EXPECT_EQ(Data(page)->frame_preset, qd::kPageFrameNone);
    EXPECT_EQ(Field(page, qd::kPageFrameWidth), u"0.75");
    const int s = Selection(page, qd::kPageFrameColour);
    ASSERT_GE(s, 0);
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kPageFrameColour, CB_GETITEMDATA, static_cast<WPARAM>(s), 0), 0x40000000);
  });
}

TEST_F(SetupPages, ABoxOfOnePointBecomesATopLine) {
  for (int side = 0; side < 4; ++side) {
    // Twenty twips are one point.
    format_.border_widths[side] = 20;
    format_.border_colors[side] = 0;
  }
  EXPECT_EQ(Run(3,
                [](HWND page) {
                  EXPECT_EQ(Data(page)->frame_preset, qd::kPageFrameBox);
                  Click(page, qd::kPageFrameTopOnly);
                  EXPECT_EQ(Data(page)->frame_preset, qd::kPageFrameTopOnly);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  const qd::SectionFormat& f = Document();
  // Index 1 is the top. Its line takes over the width and colour of the box, and the other three
  // sides go to zero.
  EXPECT_EQ(f.border_widths[1], 20);
  EXPECT_EQ(f.border_colors[1], 0u);
  EXPECT_EQ(f.border_widths[0], 0);
  EXPECT_EQ(f.border_widths[2], 0);
  EXPECT_EQ(f.border_widths[3], 0);
}

TEST_F(SetupPages, MixedSidesShowNoPresetAndKeepEachSectionsLines) {
  // A width of -1 marks a value that differs between sections; it must come through OK unchanged.
  for (int side = 0; side < 4; ++side) format_.border_widths[side] = -1;
  Run(3, [](HWND page) {
    EXPECT_EQ(Data(page)->frame_preset, 0);
    EXPECT_TRUE(Ok(page));
  });
  for (int side = 0; side < 4; ++side) EXPECT_EQ(Document().border_widths[side], -1);
}

TEST_F(SetupPages, ALineWiderThanItsMarginIsRefused) {
  SeparatorScope point(u'.');
  format_.margins[1] = 200;  // 10 points
  Run(3, [](HWND page) {
    Click(page, qd::kPageFrameTopOnly);
    // 20 points are 400 twips, twice the top margin of 200. The click before gives the top a line
    // to check.
    SetDlgItemTextW(page, qd::kPageFrameWidth, u"20");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(LastMessage(), u"A line's width is larger than the page margin.");
  });
}

TEST_F(SetupPages, MeasuringFromTheTextSetsSmallDistancesAndTheSurroundBoxes) {
  Run(3, [](HWND page) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kPageFrameHeader)));
    // Changing the reference also replaces the distances: 57 twips, about 1 mm, from the text,
    // against 454, about 8 mm, before.
    Choose(page, qd::kPageFrameMeasure, 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, qd::kPageFrameHeader)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, qd::kPageFrameFooter)));
    CheckDlgButton(page, qd::kPageFrameHeader, BST_CHECKED);
    EXPECT_TRUE(Ok(page));
  });
  const qd::SectionFormat& f = Document();
  for (int side = 0; side < 4; ++side) EXPECT_EQ(f.border_distances[side], 57) << side;
  // Each choice is a pair of bits 16 places apart, with one of them set. Testing both at once
  // shows that the first state was set and the second cleared.
  EXPECT_EQ(f.border_flags & 0x10001u, 0x1u);
  EXPECT_EQ(f.border_flags & 0x20002u, 0x2u);
  // Starts from the blocks just confirmed, so it shows the way back from 57 to 454.
  Run(3, [](HWND page) {
    Choose(page, qd::kPageFrameMeasure, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kPageFrameHeader)));
    Choose(page, qd::kPageFramePages, 1);  // only the first page
    EXPECT_TRUE(Ok(page));
  });
  for (int side = 0; side < 4; ++side) EXPECT_EQ(Document().border_distances[side], 454) << side;
  // The pair 0x8 and 0x80000 has moved to its first state, while the pair 0x10 and 0x100000 keeps
  // its second.
  EXPECT_EQ(Document().border_flags & 0x180018u, 0x100008u);
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// A press and release at the middle of the window's area, times the given fractions of it.
void ClickAt(HWND window, int x_eighths, int y_eighths) {
  RECT r{};
  GetWindowRect(window, &r);
  // Counted in eighths of the window: 4 is the middle, 1 lies near the upper or left edge and 7
  // near the opposite one.
  const int x = r.left + (r.right - r.left) * x_eighths / 8, y = r.top + (r.bottom - r.top) * y_eighths / 8;
  QdTestMouseButtonDown(VK_LBUTTON, x, y);
  QdTestMouseButtonUp(VK_LBUTTON, x, y);
  // The input is queued, so it has to be delivered before the caller looks at the result.
  QdTestPump();
}

TEST_F(SetupPages, ClicksReachThePreviewThroughItsStaticAndThePicturesByTheirFocus) {
  Run(3, [](HWND page) {
    ClickAt(GetDlgItem(page, qd::kPageFramePreview), 4, 1);
    EXPECT_EQ(Data(page)->frame_preset, qd::kPageFrameTopOnly) << "the top side was clicked";
    // 15 twips are the three quarters of a point that the width field starts with.
    EXPECT_EQ(Data(page)->frame.widths[1], 15);
    StartSpy();
    QdTestKeyDown(VK_SHIFT, 0);
    ClickAt(GetDlgItem(page, qd::kPageFramePreview), 4, 7);
    QdTestKeyUp(VK_SHIFT, 0);
    StopSpy();
    bool shifted = false;
    // The press must arrive at the page itself, not only at the static control under the mouse,
    // and must still carry the shift state.
    for (const SeenMessage& m : Seen())
      shifted |= m.window == page && m.message == WM_LBUTTONDOWN && (m.wparam & MK_SHIFT) != 0;
    EXPECT_TRUE(shifted) << "the page gets the press with the keys held";
    EXPECT_EQ(Data(page)->frame_preset, 0) << "top and bottom: no preset";
  });
  // Clears the simulated input, so that no key or button state is carried into the next dialog.
  QdTestResetInput();
  Run(0, [](HWND page) {
    ClickAt(GetDlgItem(page, qd::kLandscapeButton), 4, 4);
    EXPECT_EQ(Data(page)->orientation, qd::kLandscapeButton);
    EXPECT_EQ(Data(page)->record.edited[1]->flags & 0xC0000000u, 0x40000000u);
  });
  QdTestResetInput();
  format_.columns = 6;
  columns_.assign(11, 500);
  // Needed here because the runs above left blocks that Run would use again without the six
  // columns.
  MakeBlocks();
  Run(2, [](HWND page) {
    HWND bar = GetDlgItem(page, qd::kColumnScroll);
    ClickAt(bar, 4, 5);  // below the thumb: a page down
    // One page of three columns leads from 1 to 4, which is also the last position for six
    // columns.
    EXPECT_EQ(Data(page)->first_column, 4);
    ClickAt(bar, 4, 0);  // the upper arrow: a line up
    EXPECT_EQ(Data(page)->first_column, 3);
  });
  QdTestResetInput();
}

}  // namespace
}  // namespace dialogtest
