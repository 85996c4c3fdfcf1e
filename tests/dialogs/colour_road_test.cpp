// The colour road as a host takes it: QDM_SETCHARCOLORS with 0x20 or 0x40 and
// QDM_COLORDIALOG open the chooser modally (a test script drives it) or hosted, and a hosted
// chooser is operated through the relayed-input messages.
#include "dialog_test_support.h"
#include "format/char_format_ops.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// The editor is driven by messages alone, as a host would do it, and the resulting colours are
// read back from its selection or its background. SetUp gives the editor a short text and a
// selection for the character colours to act on. For a modal chooser the script is set before
// Send, which returns 2 after OK and 1 after a cancel. For a hosted one Send returns the dialog
// window, and the test passes keys and mouse input to it through the relay messages.
constexpr int kRed = 24, kGreen = 25, kBlue = 26, kHue = 21, kSaturation = 22, kAdd = 54;

class ColourRoad : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
    INT positions[2] = {4, 0};
    SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
  // In the answer colors[0] is the text colour and colors[1] the text background.
  qd::CharFormatAnswer Colours() {
    qd::CharFormatAnswer answer{};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::GetSelectionCharFormat(instance, 0, &answer); });
    return answer;
  }
  static void Choose(HWND dialog, COLORREF c) {
    SetDlgItemInt(dialog, kRed, GetRValue(c), FALSE);
    SetDlgItemInt(dialog, kGreen, GetGValue(c), FALSE);
    SetDlgItemInt(dialog, kBlue, GetBValue(c), FALSE);
    SendMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  // The relayed mouse messages take client coordinates of the dialog, so the centre found on
  // screen is converted.
  static POINT CentreOf(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(dialog, &p);
    return p;
  }
};

TEST_F(ColourRoad, ModalBackgroundColourKeepsTheBackgroundAndAutomaticMarkers) {
  // The page gets its own colour first, so that choosing the same value for the text background
  // yields the marker 0x50000000 and not a plain colour.
  Send(QDM_SETBACKCOLOR, 0, 0x123456);
  Script() = [](HWND dialog) { Choose(dialog, 0x123456); };
  EXPECT_EQ(Send(QDM_SETCHARCOLORS, 0x40), 2);
  EXPECT_EQ(Colours().colors[1], 0x50000000u) << "the window's background colour";
  // The window colour now differs from the page beneath, so it maps to automatic, 0x40000000. If
  // both were equal, the background marker would win.
  Script() = [](HWND dialog) { Choose(dialog, GetSysColor(COLOR_WINDOW)); };
  EXPECT_EQ(Send(QDM_SETCHARCOLORS, 0x40), 2);
  EXPECT_EQ(Colours().colors[1], 0x40000000u) << "the automatic colour";
  Script() = [](HWND dialog) { Choose(dialog, 0x0000FF); };
  EXPECT_EQ(Send(QDM_SETCHARCOLORS, 0x20), 2);
  EXPECT_EQ(Colours().colors[0], 0x0000FFu);
}

TEST_F(ColourRoad, TheChooserCaptionNamesTheTarget) {
  std::u16string caption;
  // The script only reads the caption and presses nothing; a dialog it leaves open counts as
  // cancelled.
  Script() = [&](HWND dialog) { caption = TextOf(dialog); };
  EXPECT_EQ(Send(QDM_SETCHARCOLORS, 0x20), 1) << "left open: cancelled";
  EXPECT_EQ(caption, u"Text Color");
  Send(QDM_SETRESOURCELANGUAGE, 49, 0);
  EXPECT_EQ(Send(QDM_SETCHARCOLORS, 0x40), 1);
  EXPECT_EQ(caption, u"Texthintergrundfarbe");
}

TEST_F(ColourRoad, HostedChooserLivesOffScreenAndTakesRelayedInput) {
  // Adding 0x10000 to the 0x20 of the modal call makes the chooser hosted, and the answer is its
  // window handle.
  auto dialog = reinterpret_cast<HWND>(Send(QDM_SETCHARCOLORS, 0x10020));
  ASSERT_TRUE(IsWindow(dialog));
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, -2000);
  EXPECT_EQ(r.top, -2000);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_NE(GetActiveWindow(), dialog) << "shown without activation";

  // Focus is dropped first, so the check below proves that the message moved it.
  SetFocus(nullptr);
  HWND hue = GetDlgItem(dialog, kHue);
  // With wparam 1 this message focuses the control in lparam; with 2 it answers the focused
  // control.
  SendMessageW(dialog, 2071, 1, reinterpret_cast<LPARAM>(hue));
  EXPECT_EQ(GetFocus(), hue);
  EXPECT_EQ(SendMessageW(dialog, 2071, 2, 0), reinterpret_cast<LRESULT>(hue));

  StartSpy();
  SendMessageW(dialog, 2062, VK_TAB, 0);
  // Posted messages are drained while the spy still listens, so a character made from the Tab key
  // would be counted.
  QdTestPump();
  StopSpy();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kSaturation)) << "Tab moves the focus";
  EXPECT_EQ(CountSeen(WM_CHAR), 0) << "no character of the key reaches a control";

  EXPECT_EQ(SendMessageW(dialog, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL) << "cues hidden at first";
  StartSpy();
  // The 0x800 in lparam says that Alt is held, which turns the letter into a mnemonic.
  SendMessageW(dialog, 2062, 'A', 0x800);
  StopSpy();
  EXPECT_EQ(SendMessageW(dialog, WM_QUERYUISTATE, 0, 0), 0) << "Alt shows the keyboard cues";
  bool added = false;
  for (const SeenMessage& m : Seen()) {
    added |= m.window == dialog && m.message == WM_COMMAND && LOWORD(m.wparam) == kAdd;
  }
  EXPECT_TRUE(added) << "Alt+A presses \"&Add to Custom Colors\"";
  const HWND focus_before = GetFocus();
  StartSpy();
  // No control has a digit as its mnemonic, so no command may follow and the focus stays.
  SendMessageW(dialog, 2062, '5', 0x800);
  StopSpy();
  EXPECT_EQ(CountSeen(WM_COMMAND), 0) << "Alt with a digit shows the cues only";
  EXPECT_EQ(GetFocus(), focus_before);

  HWND red = GetDlgItem(dialog, kRed);
  SetFocus(red);
  SetWindowTextW(red, u"12");
  // The caret is put behind both digits, because backspace removes the character before it: "12"
  // becomes "1".
  SendMessageW(red, EM_SETSEL, 2, 2);
  SendMessageW(dialog, 2063, 13, 0);
  SendMessageW(dialog, 2063, 27, 0);
  EXPECT_EQ(TextOf(red), u"12") << "Enter and Escape characters do nothing";
  SendMessageW(dialog, 2063, 8, 0);
  EXPECT_EQ(TextOf(red), u"1") << "backspace reaches the edit";

  const POINT over_edit = CentreOf(dialog, kRed);
  // The answer depends on the control under the point: 1 over the enabled edit, 5 once it is
  // disabled.
  EXPECT_EQ(SendMessageW(dialog, 2064, 0, MAKELPARAM(over_edit.x, over_edit.y)), 1);
  EnableWindow(red, FALSE);
  EXPECT_EQ(SendMessageW(dialog, 2064, 0, MAKELPARAM(over_edit.x, over_edit.y)), 5);
  EnableWindow(red, TRUE);

  const POINT over_ok = CentreOf(dialog, IDOK);
  // The dialog remembers the control last hovered, so the order of these two calls matters: the
  // first enters the button, the second stays on it.
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, MAKELPARAM(over_ok.x, over_ok.y)), 1) << "the hover moved to the button";
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, MAKELPARAM(over_ok.x + 1, over_ok.y)), 0) << "still the same button";

  // Cancel through relayed clicks: the dialog destroys itself without applying anything.
  const uint32_t before = Colours().colors[0];
  const POINT over_cancel = CentreOf(dialog, IDCANCEL);
  // Button down and button up are relayed separately, and both must hit the same control to make a
  // click.
  SendMessageW(dialog, 2067, MK_LBUTTON, MAKELPARAM(over_cancel.x, over_cancel.y));
  SendMessageW(dialog, 2066, 0, MAKELPARAM(over_cancel.x, over_cancel.y));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Colours().colors[0], before);
}

TEST_F(ColourRoad, HostedOkAppliesTheTextColourToTheOwner) {
  auto dialog = reinterpret_cast<HWND>(Send(QDM_SETCHARCOLORS, 0x10020));
  ASSERT_TRUE(IsWindow(dialog));
  Choose(dialog, 0x00FF00);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Colours().colors[0], 0x00FF00u);
}

TEST_F(ColourRoad, CancelledColourDialogAnswersOneAndChangesNothing) {
  Send(QDM_SETBACKCOLOR, 0, 0x654321);
  Script() = [](HWND dialog) {
    // A field is changed before the cancel, so there is an edit that must be discarded.
    SetDlgItemInt(dialog, kRed, 1, FALSE);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(Send(QDM_COLORDIALOG, 512), 1);
  COLORREF colour = 0;
  EXPECT_EQ(Send(QDM_GETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&colour)), 2);
  EXPECT_EQ(colour, 0x654321u);
  Script() = [](HWND dialog) { Choose(dialog, 0x0000FF); };
  EXPECT_EQ(Send(QDM_COLORDIALOG, 512), 2);
  EXPECT_EQ(Send(QDM_GETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&colour)), 2);
  EXPECT_EQ(colour, 0x0000FFu);
}

}  // namespace
}  // namespace dialogtest
