// The colour combo box: its named entries, the "Other" entry, and the chooser it opens nested
// in a hosted dialog, which reports back through the opener's button.
#include "dialog_test_support.h"
#include "dialogs/colour_combo.h"
#include "dialogs/hosted_dialog.h"

namespace dialogtest {
namespace {

// An opener dialog with a combo box and a button is built in memory, and the combo functions are
// run against it. Its button command calls OpenColorChooserFromCombo both to open the nested
// chooser and to receive its report, so one handler serves both directions. On OK the chooser's
// report takes that path, and the opener stores the colour, updates the combo box and destroys the
// chooser. Whatever has to last between those passes lives in the static Opener, which is reset
// before the dialog is created.
constexpr int kCombo = 11;
constexpr int kButton = 90;

struct Opener {
  qd::DialogHeader header{};
  COLORREF colour = 0x80000000;
  CHOOSECOLORW request{};
  HWND nested = nullptr;
  int changes = 0;
  HWND announced = nullptr;
};

Opener& State() {
  static Opener opener;
  return opener;
}

INT_PTR CALLBACK OpenerProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Opener& o = State();
  switch (message) {
    case WM_INITDIALOG:
      // The stored address stays valid for the dialog's whole life, because the Opener is static
      // and a reset assigns to it in place.
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&o.header));
      return TRUE;
    case qd::kHostNestedDialog:
      o.announced = reinterpret_cast<HWND>(lparam);
      return TRUE;
    case WM_COMMAND:
      // Only the low word is compared, so the command is accepted whatever notification code the
      // high word carries.
      if (LOWORD(wparam) == kButton) {
        // The result is added up, not stored, so passes that merely open the chooser or leave it
        // alone do not hide a reported change.
        o.changes += qd::OpenColorChooserFromCombo(dialog, dialog, kCombo, kButton, &o.colour, &o.request, 0x000000,
                                                   &o.nested, &o.header, 0);
        return TRUE;
      }
      return FALSE;
    default:
      (void)lparam;
      return FALSE;
  }
}

class ColourCombo : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    State() = Opener{};
    State().request.lStructSize = sizeof(CHOOSECOLORW);
    State().header.hosted = 1;
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 160, 100, u"Opener");
    // With CBS_HASSTRINGS the owner-drawn box keeps its own strings, which lets a test read names
    // with CB_GETLBTEXT while the item data holds the colours.
    t.Item(kCombo, u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP, 5, 5, 90, 80)
        .Item(kButton, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 100, 5, 50, 14, u"...");
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, OpenerProc, 0);
    ASSERT_NE(dialog_, nullptr);
    combo_ = GetDlgItem(dialog_, kCombo);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  LRESULT Count() { return SendMessageW(combo_, CB_GETCOUNT, 0, 0); }
  LRESULT Selected() { return SendMessageW(combo_, CB_GETCURSEL, 0, 0); }
  COLORREF SelectedColour() { return static_cast<COLORREF>(SendMessageW(combo_, CB_GETITEMDATA, Selected(), 0)); }
  HWND dialog_ = nullptr;
  HWND combo_ = nullptr;
};

TEST_F(ColourCombo, NamedColoursAndTheOtherEntry) {
  qd::FillColorCombo(dialog_, kCombo, 0x80000000, 0, nullptr);
  EXPECT_EQ(Count(), 18);
  EXPECT_EQ(Selected(), CB_ERR) << "mixed: no selection and no \"Other\"";
  WCHAR text[32] = {};
  SendMessageW(combo_, CB_GETLBTEXT, 10, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"Red");
  EXPECT_EQ(SendMessageW(combo_, CB_GETITEMDATA, 10, 0), 0x0000FF);
  EXPECT_EQ(SendMessageW(combo_, CB_GETMINVISIBLE, 0, 0), 6);
  SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  qd::FillColorCombo(dialog_, kCombo, 0x50000000, 0, nullptr);
  EXPECT_EQ(Selected(), 0) << "the background beneath counts as automatic";
  SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  // This colour matches none of the 18 named entries, so "Other" is appended at index 18 with the
  // colour as its item data.
  qd::FillColorCombo(dialog_, kCombo, 0x123456, 0, nullptr);
  EXPECT_EQ(Count(), 19);
  EXPECT_EQ(Selected(), 18);
  EXPECT_EQ(SelectedColour(), 0x123456u);
  qd::SelectColorInCombo(dialog_, kCombo, 0x0000FF, &State().header);
  EXPECT_EQ(Count(), 18) << "\"Red\" drops the \"Other\" entry";
  EXPECT_EQ(Selected(), 10);
  qd::SelectColorInCombo(dialog_, kCombo, 0x010203, &State().header);
  qd::SelectColorInCombo(dialog_, kCombo, 0x040506, &State().header);
  EXPECT_EQ(Count(), 19) << "one \"Other\" entry, its colour replaced";
  EXPECT_EQ(SelectedColour(), 0x040506u);
  // The height grows with the resolution: 16 * 144 / 96 = 24.
  EXPECT_EQ(qd::ColorComboItemHeight(96), 16);
  EXPECT_EQ(qd::ColorComboItemHeight(144), 24);
}

TEST_F(ColourCombo, NestedChooserReportsThroughTheOpenersButton) {
  qd::FillColorCombo(dialog_, kCombo, 0x80000000, 0, nullptr);
  SendMessageW(dialog_, WM_COMMAND, kButton, 0);
  // The handle is kept in a local because State().nested is null again after the report, and the
  // test still has to ask whether the window exists.
  HWND nested = State().nested;
  ASSERT_TRUE(IsWindow(nested));
  EXPECT_EQ(State().announced, nested) << "2124 tells the host about the nested window";
  SendMessageW(dialog_, WM_COMMAND, kButton, 0);
  EXPECT_TRUE(IsWindow(nested)) << "a second click is no report: the chooser stays";
  SetDlgItemInt(nested, qd::kRedField, 255, FALSE);
  SetDlgItemInt(nested, qd::kGreenField, 0, FALSE);
  SetDlgItemInt(nested, qd::kBlueField, 0, FALSE);
  // The report runs inside this call: the chooser notifies the opener, which destroys it before
  // SendMessageW returns.
  SendMessageW(nested, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindow(nested)) << "the opener destroyed the reporting chooser";
  EXPECT_EQ(State().nested, nullptr);
  // The button handler ran three times, for opening, the second click and the report, and only one
  // change was counted.
  EXPECT_EQ(State().changes, 1);
  EXPECT_EQ(State().colour, 0x0000FFu);
  EXPECT_EQ(Selected(), 10) << "the combo box shows the chosen colour";
}

}  // namespace
}  // namespace dialogtest
