// The paragraph dialog's first page: how the record's values show (mixed ones empty or
// unselected), how typing and choosing change the fields, and what OK stores or refuses.
#include <functional>

#include "dialog_test_support.h"
#include "dialogs/border_preview.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_units.h"
#include "dialogs/open_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// Mixed marker for the indent fields, as seen in first_line_indent. It is a whole value there,
// unlike in line_spacing, where 0x8000 is one bit combined with a height.
constexpr int32_t kMixed = 0x8000;

// Overrides the decimal separator for one test, so that expected texts such as "3,00" or "0.250"
// do not depend on the regional settings. It must be declared before the dialog runs. The
// destructor restores the old separator even when a failed ASSERT returns from the test early.
class SeparatorScope {
 public:
  // The initializer reads the current separator before the body replaces it; reading it in the
  // body after the call would save the override itself.
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

// Fixture for tests that edit record_ and run the dialog on it. A test sets its fields, calls Run
// with a script that drives the page, and then checks record_, which serves as both input and
// output.
class ParagraphDialog : public DialogTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since Run depends on editor_. Afterwards the record gets plain,
    // unmixed indents and spacing, so a test changes just the fields it is about.
    DialogTest::SetUp();
    record_.alignment = 0;
    record_.left_indent = 0;
    record_.right_indent = 0;
    record_.first_line_indent = 0;
    record_.space_before = 0;
    record_.space_after = 0;
    record_.line_spacing = 100;
    record_.frame_distance = -1;
    record_.frame_line_color = 0x80000000;
    record_.background_color = 0x80000000;
    record_.structure_level = 0;
    // Measured in twips, 1440 to the inch: the text is 6.25 inches wide and about 8.33 inches
    // high. The refusal tests derive their limits from this, so changing it shifts them: half the
    // width, for example, is 4500 twips or 3.125 inches.
    record_.text_area = RECT{0, 0, 9000, 12000};
    QdTestResetMessageBoxes();
  }
  // Runs the dialog modally; the script gets the first page.
  LRESULT Run(const std::function<void(HWND)>& script, int unit = qd::kUnitCentimetres, int32_t first_page = 0) {
    // The script is installed before OpenDialog because the modal call does not return until the
    // dialog has closed. A failed ASSERT leaves just this lambda, so the page script is skipped
    // when there is no page to drive.
    Script() = [script](HWND host) {
      qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->page_window, nullptr);
      script(d->page_window);
    };
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::DialogHeader header;
      // The header is built apart and then copied over the start of record_. That way the
      // paragraph and frame values the test has already set survive, provided that the header
      // remains the first part of the record.
      qd::FillDialogHeader(editor_, instance, false, first_page, &header);
      // These two header fields must be replaced before the copy below. For language 20000 the
      // module handle carries a callback's address instead of a loaded module.
      if (host_texts_ != nullptr) {
        header.language = 20000;
        header.string_module = reinterpret_cast<HANDLE>(host_texts_);
      }
      std::memcpy(static_cast<void*>(&record_), &header, sizeof(header));
      // Set before the dialog opens, because the expected field texts are in this unit: 720 twips
      // read 0.500 in inches.
      instance->dialog_unit = static_cast<uint8_t>(unit);
      result = qd::OpenDialog(instance, qd::QDDLG_PARAGRAPH, 0, &record_);
    });
    return result;
  }
  // CB_GETCURSEL gives CB_ERR, which is -1, when no entry is selected. The tests for mixed values
  // rely on that number.
  static int Selection(HWND page, int list) { return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0)); }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand. It
  // follows the selection, so that a handler reading the list finds the new entry.
  static void Choose(HWND page, int list, int index) {
    SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
  }
  // Typing: the field has the focus while its text changes.
  static void Type(HWND page, int id, const char16_t* text) {
    // The focus has to move first: an edit control reports a text change whether or not it has the
    // focus, so a change made without it would not stand for typing.
    SetFocus(GetDlgItem(page, id));
    SetDlgItemTextW(page, id, text);
  }
  // OK on the host; true when the dialog closed.
  static bool Ok(HWND page) {
    // The host is fetched while the page still exists. SendMessageW returns after the command has
    // been handled, so IsWindow then tells whether OK was accepted; after true the page handle
    // must not be used again.
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  static void Cancel(HWND page) {
    HWND host = GetParent(page);
    // If the page is already gone, GetParent gives null and nothing is sent, so a script may call
    // this after a successful OK too.
    if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  }
  qd::ParagraphAttributes record_{};
  INT (*host_texts_)(UINT, WCHAR*) = nullptr;  // language 20000 with these texts
};

// Proportional spacing is stored as a percentage of a single line: 150 is 1.5 lines and 2,5 typed
// comes back as 250. The amount stays empty for the fixed entry 1.5 lines and is filled in for
// Multiple.
TEST_F(ParagraphDialog, ProportionalSpacingShowsInLines) {
  SeparatorScope comma(u',');
  record_.line_spacing = 150;
  Run([](HWND page) {
    EXPECT_EQ(Selection(page, qd::kParaSpacingList), 1) << "1.5 lines";
    EXPECT_EQ(Field(page, qd::kParaSpacingAmount), u"");
    Choose(page, qd::kParaSpacingList, 3);
    EXPECT_EQ(Field(page, qd::kParaSpacingAmount), u"3,00");
    EXPECT_EQ(Field(page, qd::kParaSpacingLabel), u"lines");
    Choose(page, qd::kParaSpacingList, 2);
    // Double is selected here and has no free amount, so typing one must move the list to
    // Multiple; otherwise OK would have two conflicting values to choose from.
    Type(page, qd::kParaSpacingAmount, u"2,5");
    EXPECT_EQ(Selection(page, qd::kParaSpacingList), 3) << "typing under Double selects Multiple";
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.line_spacing, 250);
}

// Exact spacing is stored in twips with bit 0x8000 set beside the height. The upper limit of 1600
// pt gives 1600 * 20 = 32000, which still fits in the 15 bits below that flag.
TEST_F(ParagraphDialog, ExactSpacingIsCheckedInPoints) {
  SeparatorScope comma(u',');
  EXPECT_EQ(Run([](HWND page) {
              Choose(page, qd::kParaSpacingList, 5);
              EXPECT_EQ(Field(page, qd::kParaSpacingLabel), u"pt");
              EXPECT_EQ(Field(page, qd::kParaSpacingAmount), u"12,0");
              Type(page, qd::kParaSpacingAmount, u"0,5");
              EXPECT_FALSE(Ok(page));
              EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()),
                        u"Values for absolute line spacing may only be in the range of 1 pt to 1600 pt.");
              // Clears the count from the range refusal, so the two boxes counted next both come
              // from the single OK with "xyz".
              QdTestResetMessageBoxes();
              Type(page, qd::kParaSpacingAmount, u"xyz");
              EXPECT_FALSE(Ok(page));
              EXPECT_EQ(QdTestMessageBoxCount(), 2u) << "invalid, then out of range";
              Type(page, qd::kParaSpacingAmount, u"1600");
              EXPECT_TRUE(Ok(page));
            }),
            qd::kDialogConfirmed);
  // line_spacing is a signed 16-bit value, and the flag bit makes it negative. The cast compares
  // the bit pattern, here 0xFD00.
  EXPECT_EQ(static_cast<uint16_t>(record_.line_spacing), 32000u | 0x8000u);
  // Bit 0x2 states exact spacing and 0x20000 is its partner. Exact means the first set and the
  // second clear; both set is the mixed state used in the next test.
  EXPECT_EQ(record_.paragraph_flags & 0x20002u, 0x2u);
}

TEST_F(ParagraphDialog, AFixedSpacingWithAMixedExactnessPairSelectsNothingAndKeepsIt) {
  // 240 twips are 12 pt. The height is known but its exactness is not, so no list entry fits, and
  // OK without a choice must leave both the height and the pair as they were.
  record_.line_spacing = static_cast<int16_t>(0x8000 | 240);
  record_.paragraph_flags = 0x20002;
  Run([](HWND page) {
    EXPECT_EQ(Selection(page, qd::kParaSpacingList), -1);
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.paragraph_flags & 0x20002u, 0x20002u);
  EXPECT_EQ(static_cast<uint16_t>(record_.line_spacing), 0x8000u | 240u);
}

// The page shows the left indent as the position of the first line: 720 - 360 = 360 twips, or
// 0.250 inches, with a hanging amount of another 0.250. OK has to add the two again, 360 + 360 =
// 720, or the paragraph would drift left each time the dialog is confirmed.
TEST_F(ParagraphDialog, AHangingIndentShowsWhereTheFirstLineStartsAndComesBack) {
  SeparatorScope point(u'.');
  record_.left_indent = 720;
  record_.first_line_indent = -360;
  Run(
      [](HWND page) {
        EXPECT_EQ(Field(page, qd::kParaBeforeText), u"0.250");
        EXPECT_EQ(Selection(page, qd::kParaSpecialList), 2) << "Hanging";
        EXPECT_EQ(Field(page, qd::kParaSpecialAmount), u"0.250");
        EXPECT_TRUE(Ok(page));
      },
      qd::kUnitInches);
  EXPECT_EQ(record_.left_indent, 720);
  EXPECT_EQ(record_.first_line_indent, -360);
}

TEST_F(ParagraphDialog, AMixedFirstLineIndentKeepsThePlainLeftIndent) {
  SeparatorScope point(u'.');
  record_.left_indent = 720;
  record_.first_line_indent = kMixed;
  // A negative largest indent must not shift the displayed left indent when the first line is
  // mixed: 720 twips read 0.500 here, not the 0.250 of the hanging case. The empty amount then
  // leaves the marker in place.
  record_.largest_first_line_indent = -360;
  Run(
      [](HWND page) {
        EXPECT_EQ(Field(page, qd::kParaBeforeText), u"0.500");
        EXPECT_EQ(Selection(page, qd::kParaSpecialList), -1);
        EXPECT_EQ(Field(page, qd::kParaSpecialAmount), u"");
        EXPECT_TRUE(Ok(page));
      },
      qd::kUnitInches);
  EXPECT_EQ(record_.left_indent, 720);
  EXPECT_EQ(record_.first_line_indent, kMixed);
}

// Each case opens a fresh dialog, enters one bad value and expects OK to show the message and
// focus the field at fault. With the text area from SetUp, 9 inches are 12960 twips against a
// height of 12000, and 7 inches are 10080 against a width of 9000.
TEST_F(ParagraphDialog, RefusalsNameTheFaultAndKeepThePageOpen) {
  SeparatorScope point(u'.');
  struct Case {
    const char* name;
    std::function<void(HWND)> set;
    const char16_t* message;
    int field;
  } cases[] = {
      {"hanging below 0 with the left indent mixed",
       [](HWND page) {
         SetDlgItemTextW(page, qd::kParaBeforeText, u"");
         Choose(page, qd::kParaSpecialList, 2);
         SetDlgItemTextW(page, qd::kParaSpecialAmount, u"1");
       },
       u"The hanging indent value is too large.", qd::kParaSpecialAmount},
      {"after taller than the text", [](HWND page) { SetDlgItemTextW(page, qd::kParaSpaceAfter, u"9"); },
       u"The upper or lower paragraph separation distance is too large.", qd::kParaSpaceAfter},
      {"left wider than the text", [](HWND page) { SetDlgItemTextW(page, qd::kParaBeforeText, u"7"); },
       u"The left indent value is too large.", qd::kParaBeforeText},
  };
  for (const Case& c : cases) {
    QdTestResetMessageBoxes();
    HWND focused = nullptr;
    EXPECT_EQ(Run(
                  [&](HWND page) {
                    c.set(page);
                    EXPECT_FALSE(Ok(page));
                    // The focus is compared inside the script because the controls are gone once
                    // Cancel returns. Afterwards the stored handle is merely tested for null.
                    focused = GetFocus() == GetDlgItem(page, c.field) ? GetFocus() : nullptr;
                    Cancel(page);
                  },
                  qd::kUnitInches),
              qd::kDialogCancelled)
        << c.name;
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), c.message) << c.name;
    EXPECT_NE(focused, nullptr) << c.name;
  }
}

TEST_F(ParagraphDialog, TheEditorOpensItAndAppliesTheResult) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  // The script is set directly because the editor itself opens the dialog here and builds its own
  // record; record_ plays no part. The list counts from 0 and the alignment values from 1, so
  // entry 2 comes back as 3.
  Script() = [](HWND host) {
    HWND page = qd::DescriptorOfPage(host)->page_window;
    Choose(page, qd::kParaAlignment, 2);
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(Send(QDM_PARAGRAPHDIALOG, 0), 2);
  EXPECT_EQ(Send(QDM_GETPARAALIGNMENT, 0), 3) << "centred";
}

// Fixture for the second page. Page numbers start at 0, so Run is given 1, and inches are used so
// that limits in twips convert to short decimals.
class FramePage : public ParagraphDialog {
 protected:
  // Runs the dialog on its second page in inches.
  LRESULT RunFrame(const std::function<void(HWND)>& script) { return Run(script, qd::kUnitInches, 1); }
  // Gives a look at the page's internal state, such as the chosen preset, which no control text
  // shows. The cast holds just for the frame page, and the pointer must not be kept after the
  // dialog closes.
  static qd::ParagraphPageData* Data(HWND page) {
    return static_cast<qd::ParagraphPageData*>(qd::DescriptorOfPage(page)->page_data);
  }
};

// Each flag has a partner 16 bits higher: the low bit alone means on, the high bit alone means
// off. For 2 lines, 0x40 is on while 0x20 and 0x80 are off, giving 0x40 + 0x200000 + 0x800000 =
// 0xA00040. For 0 lines all three are off.
TEST_F(FramePage, WidowAndOrphanLinesGiveTheirFlagWords) {
  const struct {
    const char16_t* text;
    uint32_t word;
  } cases[] = {{u"0", 0xE00000}, {u"1", 0xC00020}, {u"2", 0xA00040}, {u"3", 0x600080}};
  for (const auto& c : cases) {
    // OK writes into the record, so every round starts again from the same flags.
    record_.paragraph_flags = 0x40;
    EXPECT_EQ(RunFrame([&](HWND page) {
                SetDlgItemTextW(page, qd::kFrameWidows, c.text);
                EXPECT_TRUE(Ok(page));
              }),
              qd::kDialogConfirmed);
    EXPECT_EQ(record_.paragraph_flags & 0xE000E0u, c.word);
  }
  record_.paragraph_flags = 0x40;
  RunFrame([](HWND page) {
    EXPECT_EQ(Field(page, qd::kFrameWidows), u"2");
    SetDlgItemTextW(page, qd::kFrameWidows, u"4");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()),
              u"The number of lines for widow/orphan control must be between 0 and 3.");
    // An empty field means no change: the word stays 0x40, without the off bits that typing 2
    // would add.
    SetDlgItemTextW(page, qd::kFrameWidows, u"");
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.paragraph_flags & 0xE000E0u, 0x40u) << "empty keeps";
}

TEST_F(FramePage, PresetsFollowTheSides) {
  SeparatorScope point(u'.');
  // Only the bottom side, 0x8, is on; the other three carry their off bits. The width of 30 is in
  // twips, 20 to the point, hence 1.50 pt, and 2 pt returns as 40.
  record_.frame_flags = 0x8 | 0x10000 | 0x20000 | 0x40000;
  record_.frame_line_width = 30;
  RunFrame([](HWND page) {
    EXPECT_EQ(Data(page)->preset, qd::kFramePresetBottom);
    EXPECT_EQ(Field(page, qd::kFrameLineWidth), u"1.50");
    SetDlgItemTextW(page, qd::kFrameLineWidth, u"0");
    EXPECT_EQ(Data(page)->preset, qd::kFramePresetNone);
    SetDlgItemTextW(page, qd::kFrameLineWidth, u"2");
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFramePresetBox, BN_CLICKED), 0);
    EXPECT_EQ(Data(page)->preset, qd::kFramePresetBox);
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.frame_flags & 0xF000Fu, 0xFu);
  EXPECT_EQ(record_.frame_line_width, 40);
}

TEST_F(FramePage, AMixedSideShowsNoPresetAndKeepsItsPairClear) {
  record_.frame_flags = 0x8 | 0x10000 | 0x20000;  // top mixed
  record_.frame_line_width = 30;
  RunFrame([](HWND page) {
    // 0 stands for no matching preset. It is not kFramePresetNone, which is a preset of its own
    // that says there is no frame.
    EXPECT_EQ(Data(page)->preset, 0);
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.frame_flags & 0x40004u, 0u);
  EXPECT_EQ(record_.frame_flags & 0x30008u, 0x30008u);
}

// Half of the 9000 twip width is 4500, which is 3.125 inches or 225 pt, and the limit itself is
// allowed. 3.126 inches come to about 4501 twips and 225.05 pt to 4501, so both lie just above it.
// The distance is entered in inches but the line width in points.
TEST_F(FramePage, TheDistanceMayBeHalfTheTextWidth) {
  SeparatorScope point(u'.');
  RunFrame([](HWND page) {
    SetDlgItemTextW(page, qd::kFrameDistance, u"3.126");
    EXPECT_FALSE(Ok(page));
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"The text distance is too large.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kFrameDistance));
    // The distance is corrected first, so that the next refusal can come from the line width
    // alone.
    SetDlgItemTextW(page, qd::kFrameDistance, u"3.125");
    SetDlgItemTextW(page, qd::kFrameLineWidth, u"225.05");
    EXPECT_FALSE(Ok(page)) << "a line width above half the text width";
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kFrameLineWidth));
    SetDlgItemTextW(page, qd::kFrameLineWidth, u"225");
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.frame_distance, 4500);
}

TEST_F(FramePage, IndeterminateBoxesLeaveBothBitsClear) {
  record_.frame_flags = 0;
  // 0x1 without its partner is on, 0x80000 without 0x8 is off, and for page break before neither
  // 0x10 nor 0x100000 is set, which means mixed. The mask 0x190019 covers these three pairs; an
  // untouched box must not write either bit.
  record_.paragraph_flags = 0x1 | 0x80000;
  RunFrame([](HWND page) {
    EXPECT_EQ(IsDlgButtonChecked(page, qd::kFrameMerge), static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(page, qd::kFrameKeepTogether), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(page, qd::kFrameKeepWithNext), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(record_.frame_flags & 0x800080u, 0u);
  EXPECT_EQ(record_.paragraph_flags & 0x190019u, 0x1u | 0x80000u) << "page break before stays mixed";
}

TEST_F(FramePage, OtherOpensTheChooserAndRecoloursTheSelectedSides) {
  record_.frame_flags = 0x8 | 0x10000 | 0x20000 | 0x40000;
  record_.frame_line_width = 30;
  record_.frame_line_color = 0x40000000;
  // The same script runs for the paragraph dialog and for the chooser it opens, so it tells them
  // apart by caption. Run cannot be used, since it passes on a paragraph page and the chooser has
  // to be driven through its own host.
  Script() = [](HWND host) {
    if (TextOf(host) == u"Frame Line Color") {
      SetDlgItemInt(host, 24, 0, FALSE);
      SetDlgItemInt(host, 25, 0, FALSE);
      SetDlgItemInt(host, 26, 255, FALSE);
      SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
      return;
    }
    HWND page = qd::DescriptorOfPage(host)->page_window;
    // This call returns after the nested chooser has closed, so the new colour can be checked on
    // the next line.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(51, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 51)));
    EXPECT_EQ(Data(page)->frame.colours[3], RGB(0, 0, 255)) << "the bottom side";
    EXPECT_EQ(Data(page)->frame.colours[0], 0x40000000u) << "an unselected side";
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  LRESULT result = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::DialogHeader header;
    qd::FillDialogHeader(editor_, instance, false, 1, &header);
    std::memcpy(static_cast<void*>(&record_), &header, sizeof(header));
    result = qd::OpenDialog(instance, qd::QDDLG_PARAGRAPH, 0, &record_);
  });
  EXPECT_EQ(result, qd::kDialogConfirmed);
  EXPECT_EQ(record_.frame_line_color, RGB(0, 0, 255));
}

TEST_F(FramePage, HostedOkSendsTheRecordAndEveryCommandReachesTheHostFirst) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  // Opened this way, the dialog does not block: the message returns the host window, and the test
  // drives it without a script.
  auto host = reinterpret_cast<HWND>(Send(QDM_PARAGRAPHDIALOG, MAKEWPARAM(1, 1)));
  ASSERT_TRUE(IsWindow(host));
  HWND page = qd::DescriptorOfPage(host)->page_window;
  ASSERT_NE(page, nullptr);
  // Recording starts after the dialog is up, so messages from its creation are not counted.
  StartSpy();
  // CheckDlgButton changes the state without notifying the page, so the click is sent separately.
  CheckDlgButton(page, qd::kFrameBreakBefore, BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFrameBreakBefore, BN_CLICKED), 0);
  SendMessageW(host, WM_COMMAND, IDOK, 0);
  StopSpy();
  EXPECT_FALSE(IsWindow(host));
  int relayed = 0, applied = 0;
  for (const SeenMessage& m : Seen()) {
    // The host is destroyed by now; its handle is just compared with the recorded one, not used as
    // a window.
    if (m.message == 2042 && m.window == host) ++relayed;
    if (m.message == QDM_SETPARAFORMAT && m.window == editor_) {
      ++applied;
      EXPECT_EQ(m.wparam, 0u);
    }
  }
  EXPECT_GE(relayed, 2) << "the click and OK";
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Send(QDM_GETPARAFLAGS, 0) & 0x10, 0x10) << "page break before";
}

// Host texts of the two pages: page 1 from base 2700, page 2 from base 2800.
INT ParagraphHostTexts(UINT request, WCHAR* buffer) {
  // The low word of a request is the page's base plus a text number: 2702 is text 2 of the first
  // page, 2817 text 17 of the second. Other requests get an empty answer, which makes the dialog
  // keep its own text.
  const std::u16string text = request == (0xFF0000u | 2702)   ? u"Host alignment"
                              : request == (0xFF0000u | 2714) ? u"Host right-to-left"
                              : request == (0xFF0000u | 2806) ? u"Host merge"
                              : request == (0xFF0000u | 2817) ? u"Host other"
                              : request == (0xFF0000u | 2800) ? u"Host caption"
                                                              : u"";
  std::copy(text.begin(), text.end(), buffer);
  return 0;
}

TEST_F(ParagraphDialog, HostTextsComeFromTheBaseOfEachPage) {
  host_texts_ = ParagraphHostTexts;
  // The texts are copied out through captures because Run returns after the page has been
  // destroyed.
  std::u16string alignment, direction, before;
  Run([&](HWND page) {
    alignment = Field(page, 81);
    direction = Field(page, qd::kParaRightToLeft);
    before = Field(page, 89);
    Cancel(page);
  });
  EXPECT_EQ(alignment, u"Host alignment");
  EXPECT_EQ(direction, u"Host right-to-left");
  EXPECT_EQ(before, u"&Before:") << "an empty answer keeps the template's text";
  std::u16string merge, caption, line_width, other;
  Run(
      [&](HWND page) {
        merge = Field(page, qd::kFrameMerge);
        caption = TextOf(GetParent(page));
        // Control numbers repeat between the pages: 81 is the alignment label on the first and the
        // line width label here.
        line_width = Field(page, 81);
        other = Field(page, 51);
        Cancel(page);
      },
      qd::kUnitInches, 1);
  EXPECT_EQ(merge, u"Host merge");
  EXPECT_EQ(line_width, u"&Line width:");
  EXPECT_EQ(other, u"Host other");
  EXPECT_NE(caption, u"Host caption") << "pages set no caption";
}

TEST_F(FramePage, TheColourBoxesTakeTheirItemHeightWhenTheResolutionChanges) {
  RunFrame([](HWND page) {
    HWND box = GetDlgItem(page, qd::kFrameLineColour);
    // Both heights, of the list entries and of the selection field (-1), are first set to a wrong
    // value. Without that the check would pass even if the resolution message did nothing.
    SendMessageW(box, CB_SETITEMHEIGHT, 0, 3);
    SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 3);
    SendMessageW(page, WM_DPICHANGED_BEFOREPARENT, 0, 0);
    const auto expected = static_cast<LRESULT>(qd::ColorComboItemHeight(96));
    EXPECT_EQ(SendMessageW(box, CB_GETITEMHEIGHT, 0, 0), expected);
    EXPECT_EQ(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), expected);
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kFrameBackground, CB_GETITEMHEIGHT, 0, 0), expected);
    Cancel(page);
  });
}

// The presets act as one group for the Tab key, so the tab stop has to move along with the
// selection.
TEST_F(FramePage, OnlyTheSelectedPresetIsATabStop) {
  record_.frame_flags = 0x8 | 0x10000 | 0x20000 | 0x40000;
  record_.frame_line_width = 30;
  const auto stop = [](HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_TABSTOP) != 0; };
  RunFrame([&](HWND page) {
    EXPECT_TRUE(stop(page, qd::kFramePresetBottom));
    EXPECT_FALSE(stop(page, qd::kFramePresetNone));
    EXPECT_FALSE(stop(page, qd::kFramePresetBox));
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFramePresetBox, BN_CLICKED), 0);
    EXPECT_TRUE(stop(page, qd::kFramePresetBox));
    EXPECT_FALSE(stop(page, qd::kFramePresetBottom));
    // With no preset selected, the first one must take the tab stop, or the keyboard could no
    // longer reach the group.
    qd::SelectPicturePreset(page, 0, 0, nullptr, qd::kFramePresetNone, qd::kFramePresetBox, 96);
    EXPECT_TRUE(stop(page, qd::kFramePresetNone)) << "none selected: the first";
    EXPECT_FALSE(stop(page, qd::kFramePresetBox));
    Cancel(page);
  });
}

}  // namespace
}  // namespace dialogtest
