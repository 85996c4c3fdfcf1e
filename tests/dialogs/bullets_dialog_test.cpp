// The bullets and numbering dialog: what it shows of the edited level, the start number and
// texts as they are typed, the bullet buttons, positions following level and separator, OK's
// checks and write-back, the hosted apply, the previews, and Other with the symbol dialog.
#include <cstring>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/bullets_dialog.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/open_dialog.h"
#include "dialogs/symbol_dialog.h"
#include "format/list_numbering.h"
#include "qd34.h"

namespace dialogtest {
namespace {

using qd::ListAttributes;
using qd::ListChangeRecord;

// Keeps the record that the dialog reads at opening and writes on OK. Run shows the dialog modally
// with a script, while Open creates it hosted and returns its window; tests change values_ before
// either call.
class BulletsDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Clears message boxes counted by earlier tests, so a test can expect exactly one.
    QdTestResetMessageBoxes();
    std::memset(&values_, 0, sizeof(values_));
    // The tests use kind 4 for a numbered list, 2 for bullets and 8 for an outline.
    values_.kind = 4;
    ListAttributes& l = values_.record;
    l.size = sizeof(ListAttributes);
    l.level = 1;
    l.number_position = 0;
    // 360 twips are a quarter of an inch; separator 9 is the tab character, entry 1 of the
    // separator list.
    l.text_position = 360;
    l.separator = 9;
    l.numbering_type = 3;
    l.list_flags = qd::kListNumbered;
    l.start_number = 1;
    // Only the suffix gets a text. The prefix stays empty, which the dialog shows as mixed, with
    // no entry chosen.
    l.number_suffix[0] = u'.';
    // The width of this area limits the positions that OK accepts.
    values_.text_area = RECT{0, 0, 9000, 12000};
    values_.unit = qd::kUnitInches;
  }
  // Copies the header fields from one filled for the real editor instance. Run and Open both call
  // it before OpenDialog, each with its own hosted flag.
  void FillHeader(bool hosted) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::DialogHeader h{};
      qd::FillDialogHeader(editor_, instance, hosted, 0, &h);
      values_.header.language = h.language;
      values_.header.text_source = h.string_module;
      values_.header.owner = editor_;
      values_.header.hosted = hosted ? 1 : 0;
      values_.header.resolution = h.resolution;
    });
  }
  // Returns the dialog's result code after the script has worked on it. A script that does not
  // close the dialog ends in kDialogCancelled, which tests that only inspect rely on.
  LRESULT Run(const std::function<void(HWND)>& script) {
    FillHeader(false);
    Script() = script;
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { result = qd::OpenDialog(instance, qd::QDDLG_BULLETS, 0, &values_); });
    return result;
  }
  // In hosted mode OpenDialog returns at once with the window handle as its result. The dialog
  // then lives until OK closes it or the test destroys it.
  HWND Open() {
    FillHeader(true);
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { result = qd::OpenDialog(instance, qd::QDDLG_BULLETS, 0, &values_); });
    return reinterpret_cast<HWND>(result);
  }
  // Points at the dialog's working copy, so a test can see a change before OK copies it to
  // values_.
  static qd::BulletsDialogRecord* Record(HWND dialog) {
    return reinterpret_cast<qd::BulletsDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  }
  static void Command(HWND dialog, int id, UINT code) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static void Click(HWND dialog, int id) { Command(dialog, id, BN_CLICKED); }
  // CB_SETCURSEL does not notify the parent, so the selection message is sent by hand; without it
  // the dialog would not react.
  static void Choose(HWND dialog, int id, int index) {
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(dialog, id, CBN_SELCHANGE);
  }
  // Sends the edit notification that typing in a combo box would cause. The start number and
  // position fields are set by SetDlgItemTextW alone in these tests.
  static void TypeInto(HWND dialog, int id, const char16_t* text) {
    SetDlgItemTextW(dialog, id, text);
    Command(dialog, id, CBN_EDITCHANGE);
  }
  static std::u16string Text(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
  // The kind and bullet buttons are chosen by receiving the focus, not by a click.
  static void Focus(HWND dialog, int id) { Command(dialog, id, BN_SETFOCUS); }
  ListChangeRecord values_{};
};

TEST_F(BulletsDialog, ShowsTheEditedLevelAndWritesItBackOnOk) {
  values_.record.start_number = 4;
  // Type 6 is upper-case Roman, so 4 appears as IV and the style list stands on entry 3.
  values_.record.numbering_type = 6;
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_EQ(Record(dialog)->kind_button, qd::kKindNumbers);
              EXPECT_EQ(Text(dialog, qd::kStartAt), u"IV");
              EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kNumberStyle, CB_GETCURSEL, 0, 0), 3);
              EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kSeparatorList, CB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kNumberSuffix, CB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kNumberPrefix, CB_GETCURSEL, 0, 0), -1) << "mixed: no entry";
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, qd::kBulletOther)));
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, qd::kStartAt)));
              // CCXC is 100 + 100 + 90, the 290 expected after OK.
              SetDlgItemTextW(dialog, qd::kStartAt, u"CCXC");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(static_cast<int>(values_.kind), 4);
  EXPECT_EQ(static_cast<int>(values_.record.start_number), 290);
  EXPECT_EQ(static_cast<int>(values_.record.text_position), 360);
  EXPECT_EQ(static_cast<int>(values_.record.separator), 9);
}

TEST_F(BulletsDialog, AnUnreadableStartNumberIsRefusedAtOkWithTheFocusOnTheField) {
  // Type 4 counts in letters: after z comes aa, so zz is 26 * 26 + 26 = 702.
  values_.record.numbering_type = 4;
  std::vector<int16_t> typed;
  EXPECT_EQ(Run([&](HWND dialog) {
              SetDlgItemTextW(dialog, qd::kStartAt, u"a1");
              // The record holds 1, a valid number, for the unreadable text. OK therefore has to
              // check the text itself and not just the stored value.
              typed.push_back(static_cast<int16_t>(Record(dialog)->values.record.start_number));
              SetDlgItemTextW(dialog, qd::kStartAt, u"zz");
              typed.push_back(static_cast<int16_t>(Record(dialog)->values.record.start_number));
              SetDlgItemTextW(dialog, qd::kStartAt, u"a1");
              Click(dialog, IDOK);
              EXPECT_EQ(QdTestMessageBoxCount(), 1u);
              EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, qd::kStartAt));
              Click(dialog, IDCANCEL);
            }),
            qd::kDialogCancelled);
  EXPECT_EQ(typed, (std::vector<int16_t>{1, 702}));
  EXPECT_EQ(static_cast<int>(values_.record.start_number), 1) << "a cancelled dialog copies nothing back";
}

TEST_F(BulletsDialog, TextsInFrontAndAfterGoIntoEveryDefinedLevel) {
  // Entry i of levels describes level i + 1, and a zero level field marks it as undefined. Levels
  // 1 and 3 are defined here, level 2 is not.
  values_.levels[0].level = 1;
  values_.levels[2].level = 3;
  std::u16string stored;
  uint16_t first = 0, level3 = 0, undefined = 0;
  EXPECT_EQ(Run([&](HWND dialog) {
              // Entry 0 stores character 1 instead of an empty string, because an empty string
              // already stands for mixed.
              Choose(dialog, qd::kNumberPrefix, 0);
              first = Record(dialog)->values.record.number_prefix[0];
              level3 = Record(dialog)->values.levels[2].number_prefix[0];
              undefined = Record(dialog)->values.levels[1].number_prefix[0];
              // Of these 25 letters the first 19, up to s, are kept.
              TypeInto(dialog, qd::kNumberSuffix, u"abcdefghijklmnopqrstuvwxy");
              stored = Record(dialog)->values.record.number_suffix;
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(level3, 1);
  EXPECT_EQ(undefined, 0);
  EXPECT_EQ(stored, u"abcdefghijklmnopqrs");
  EXPECT_EQ(std::u16string(values_.record.number_suffix), u"abcdefghijklmnopqrs");
}

TEST_F(BulletsDialog, BulletsInSymbolTakeTheirPresetAndOthersTheCustomButton) {
  values_.kind = 2;
  values_.record.numbering_type = 0;
  values_.record.bullet_char = 183;
  // Seven UTF-16 units: six letters and the terminating zero.
  std::memcpy(values_.record.bullet_font, u"Symbol", 14);
  EXPECT_EQ(Run([](HWND dialog) { EXPECT_EQ(Record(dialog)->bullet_button, qd::kFirstBulletButton); }),
            qd::kDialogCancelled);

  // Clears the longer old name first. The 10 bytes copied next are the five letters of Arial
  // without a terminator, which the zeroed field supplies.
  std::memset(values_.record.bullet_font, 0, sizeof(values_.record.bullet_font));
  std::memcpy(values_.record.bullet_font, u"Arial", 10);
  EXPECT_EQ(Run([](HWND dialog) {
              auto* r = Record(dialog);
              EXPECT_EQ(r->bullet_button, qd::kCustomBulletButton);
              // The fifth bullet entry belongs to the custom button and takes the incoming
              // character when its font is not Symbol.
              EXPECT_EQ(static_cast<int>(r->bullets[4]), 183);
              EXPECT_EQ(std::u16string(r->custom_face), u"Arial");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, qd::kBulletOther)));
              // Choosing a preset replaces the character and the font together, so OK writes 45 in
              // Symbol and Arial is gone.
              Focus(dialog, qd::kFirstBulletButton + 1);
              EXPECT_EQ(r->bullet_button, qd::kFirstBulletButton + 1);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(static_cast<int>(values_.kind), 2);
  EXPECT_EQ(static_cast<int>(values_.record.bullet_char), 45);
  EXPECT_EQ(std::u16string(values_.record.bullet_font), u"Symbol");
}

TEST_F(BulletsDialog, TheLevelMovesBothPositionsAndTheTabSeparatorAddsItsDistance) {
  values_.record.number_position = 0;
  values_.record.text_position = 360;
  std::vector<std::u16string> seen;
  EXPECT_EQ(Run([&](HWND dialog) {
              // From level 1 to 3 both positions move by 2 * 360 twips: 0 becomes 720 (0.500) and
              // 360 becomes 1080 (0.750).
              Choose(dialog, qd::kLevelList, 2);
              seen.push_back(Text(dialog, qd::kNumberPosition));
              seen.push_back(Text(dialog, qd::kTextPosition));
              SetDlgItemTextW(dialog, qd::kNumberPosition, u"0.25");  // 360 twips
              // Going back takes off 720 twips. The number position would be 360 - 720 and stops
              // at 0; the text position returns from 1080 to 360.
              Choose(dialog, qd::kLevelList, 0);
              seen.push_back(Text(dialog, qd::kNumberPosition));
              seen.push_back(Text(dialog, qd::kTextPosition));
              SetDlgItemTextW(dialog, qd::kNumberPosition, u"0.5");  // 720 twips
              // The tab entry is already selected, but the notification still recomputes the text
              // position as 720 + 360 = 1080 twips, shown as 0.750.
              Choose(dialog, qd::kSeparatorList, 1);
              seen.push_back(Text(dialog, qd::kTextPosition));
              // Without the tab the text starts at the number position itself, 720 twips.
              Choose(dialog, qd::kSeparatorList, 2);
              seen.push_back(Text(dialog, qd::kTextPosition));
              Choose(dialog, qd::kSeparatorList, 1);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"0.500", u"0.750", u"0.000", u"0.250", u"0.750", u"0.500"}));
  EXPECT_EQ(static_cast<int>(values_.record.level), 1);
  EXPECT_EQ(static_cast<int>(values_.record.number_position), 720);
  EXPECT_EQ(static_cast<int>(values_.record.text_position), 1080);
  EXPECT_EQ(static_cast<int>(values_.record.separator), 9);
}

TEST_F(BulletsDialog, WithNoSeparatorChosenTheIncomingOneComesBack) {
  values_.record.separator = 0;  // mixed
  EXPECT_EQ(Run([](HWND dialog) {
              // A separator of 0 matches no entry, and OK must return it unchanged instead of
              // choosing one for the user.
              EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kSeparatorList, CB_GETCURSEL, 0, 0), -1);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(static_cast<int>(values_.record.separator), 0);
}

TEST_F(BulletsDialog, APositionBeyondTheTextWidthIsRefused) {
  // 1440 twips are one inch, so the 2 inches typed below lie outside the text.
  values_.text_area = RECT{0, 0, 1440, 100};
  EXPECT_EQ(Run([](HWND dialog) {
              SetDlgItemTextW(dialog, qd::kTextPosition, u"2");
              Click(dialog, IDOK);
              EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"The position value is too large.");
              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, qd::kTextPosition));
              // Text that is not a number gets a different message from a number that is too
              // large.
              SetDlgItemTextW(dialog, qd::kTextPosition, u"x");
              Click(dialog, IDOK);
              EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
            }),
            qd::kDialogCancelled);
}

TEST_F(BulletsDialog, HostedOutlineAppliesTheLevelWithKindEight) {
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Focus(dialog, qd::kKindOutline);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, qd::kStartAt)));
  // The spy covers only the OK click, so messages from opening the dialog are not counted.
  StartSpy();
  Click(dialog, IDOK);
  StopSpy();
  // OK closes the hosted dialog itself, so this test has no window to destroy.
  EXPECT_FALSE(IsWindow(dialog));
  int sends = 0;
  for (const SeenMessage& m : Seen()) {
    if (m.window == editor_ && m.message == QDM_SETLISTATTRIBUTES) {
      ++sends;
      // The kind travels in wparam; 8 shows that the outline button, not the incoming kind 4,
      // decided it.
      EXPECT_EQ(m.wparam, 8u);
    }
  }
  EXPECT_EQ(sends, 1);
}

TEST_F(BulletsDialog, TheOutlinePreviewShowsThreeToSixRows) {
  for (int i = 0; i < 8; ++i) {
    values_.levels[i].level = static_cast<int16_t>(i + 1);
    values_.levels[i].numbering_type = 3;
  }
  // Character 1 means no suffix, so level 2 adds a bare 1, while the empty suffixes of the other
  // levels give a full stop.
  values_.levels[1].number_suffix[0] = 1;
  values_.levels[2].numbering_type = 5;
  const std::vector<std::u16string> rows = qd::OutlinePreviewRows(values_);
  // Each row joins the labels down to its level: 1. then 1, then A. from type 5, and so on. Eight
  // levels are defined, but the rows end at six.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"1.", u"1.1", u"1.1A.", u"1.1A.1.", u"1.1A.1.1.", u"1.1A.1.1.1."}));
  std::memset(values_.levels, 0, sizeof(values_.levels));
  // With no level defined the preview still shows three rows.
  EXPECT_EQ(qd::OutlinePreviewRows(values_).size(), 3u);
  values_.record.start_number = 0;
  values_.record.number_prefix[0] = u'(';
  // A start number of 0 counts as 1, so the row with index 2 shows 3, between the new prefix and
  // the fixture's full stop.
  EXPECT_EQ(qd::NumberPreviewLabel(values_, 2), u"(3.");
}

TEST_F(BulletsDialog, OtherOpensTheSymbolDialogNestedAndASecondClickClosesItWithoutItsCharacter) {
  values_.kind = 2;
  values_.record.numbering_type = 0;
  HWND dialog = Open();
  ASSERT_NE(dialog, nullptr);
  StartSpy();
  Click(dialog, qd::kBulletOther);
  StopSpy();
  HWND nested = Record(dialog)->symbol_dialog;
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(CountSeen(qd::kHostNestedDialog, dialog), 1);
  auto* symbol = reinterpret_cast<qd::SymbolDialogRecord*>(GetWindowLongPtrW(nested, DWLP_USER));
  ASSERT_NE(symbol, nullptr);
  // The incoming record names no bullet font, and the symbol dialog then opens with Symbol and
  // character 183.
  EXPECT_EQ(std::u16string(symbol->font.lfFaceName), u"Symbol");
  EXPECT_EQ(symbol->code, 183);
  Click(dialog, qd::kBulletOther);
  EXPECT_FALSE(IsWindow(nested));
  EXPECT_EQ(Record(dialog)->symbol_dialog, nullptr);
  EXPECT_EQ(Record(dialog)->bullet_button, 0) << "nothing taken";

  Click(dialog, qd::kBulletOther);
  // Read again from the record, because the first nested window is gone and its handle is no
  // longer valid.
  nested = Record(dialog)->symbol_dialog;
  ASSERT_NE(nested, nullptr);
  // The code is hexadecimal: 2a is 42, a preset bullet, so the third preset button is chosen
  // instead of the custom one.
  SetDlgItemTextW(nested, qd::kSymbolCode, u"2a");
  Click(nested, IDOK);  // reports to the bullets dialog, which takes the character
  EXPECT_FALSE(IsWindow(nested));
  EXPECT_EQ(Record(dialog)->bullet_button, qd::kFirstBulletButton + 2);
  // Only the nested dialog was closed by OK; the hosted bullets dialog is still open.
  DestroyWindow(dialog);
}

TEST_F(BulletsDialog, OtherRunsTheSymbolDialogModallyAndTakesItsCharacterOnOk) {
  values_.kind = 2;
  values_.record.numbering_type = 0;
  uint16_t taken = 0;
  int button = 0;
  // One script for both loops: the symbol dialog is the one with the scroll bar.
  EXPECT_EQ(Run([&](HWND dialog) {
              if (GetDlgItem(dialog, qd::kSymbolScrollBar) != nullptr) {
                SetDlgItemTextW(dialog, qd::kSymbolCode, u"41");
                Click(dialog, IDOK);
                // Keeps the symbol dialog's run of the script out of the part meant for the
                // bullets dialog.
                return;
              }
              // Returns only after the nested modal loop has ended, so the next two lines already
              // see the character taken.
              Click(dialog, qd::kBulletOther);
              button = Record(dialog)->bullet_button;
              taken = Record(dialog)->bullets[4];
            }),
            qd::kDialogCancelled);
  EXPECT_EQ(button, qd::kCustomBulletButton);
  // Hexadecimal 41 belongs to no preset, so it goes into the fifth entry, the custom button's.
  EXPECT_EQ(taken, 0x41);
}

}  // namespace
}  // namespace dialogtest
