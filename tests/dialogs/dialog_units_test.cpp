// Measurement text and fields: parsing with either separator, formatting, reading a field
// into twips, stepping an up-down through a field, and the dialog message when hosted.
#include "dialog_test_support.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/open_dialog.h"

namespace dialogtest {
namespace {

// Tests the measurement helpers from plain text conversion up to a live dialog with an edit field
// and an up-down. The decimal separator is shared state, so a test that depends on it holds one of
// these scopes, which saves the current value and restores it on leaving, even after a failed
// assertion. MeasureFields builds the dialog, and its procedure UnitsProc passes the up-down's
// notifications to the stepping code. The header kept in the fixture decides whether a message
// goes to a host or to a message box.
class SeparatorScope {
 public:
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

// The result has three values: 1 for a number, 0 for blank text and -1 for text that is refused.
// The number counts thousandths, so "5." gives 5000. A minus sign is refused unless the second
// argument allows it, and digits past the third are cut, not rounded: "1.2345" gives 1234.
TEST(MeasureText, ParsesWithTheLocaleSeparator) {
  SeparatorScope point(u'.');
  const struct {
    const char16_t* text;
    bool minus;
    int result;
    int thousandths;
  } cases[] = {
      {u".5", false, -1, 0},       {u"5.", false, 1, 5000},     {u"-2", false, -1, 0},
      {u"-2", true, 1, -2000},     {u"1.2345", false, 1, 1234}, {u"  ", false, 0, 0},
      {u"1,5", false, -1, 0},      {u"12a", false, -1, 0},      {u"1.2.3", false, -1, 0},
      {u"99999999", false, 1, 2147483647},  // thousandths past 32 bits saturate, never wrap
      {u"-99999999999", true, 1, -2147483647},
      {u"2147483", false, 1, 2147483000},
  };
  for (const auto& c : cases) {
    // 7 is none of the expected values, so a result left unwritten cannot pass.
    int thousandths = 7;
    EXPECT_EQ(qd::ParseMeasure(reinterpret_cast<const WCHAR*>(c.text), c.minus, &thousandths), c.result)
        << std::u16string(c.text).size();
    if (c.result == 1) {
      EXPECT_EQ(thousandths, c.thousandths);
    }
  }
  // Nested in the first scope: the comma is undone first, then the point, which brings back the
  // original separator.
  SeparatorScope comma(u',');
  int thousandths = 0;
  EXPECT_EQ(qd::ParseMeasure(u"1,5", false, &thousandths), 1);
  EXPECT_EQ(thousandths, 1500);
}

// The scale fixes the number of decimals: 1000 gives three and 100 gives two. One inch is 25.4 mm,
// and kFineScale adds a decimal to millimetres, hence 25.40. 567 twips shows as 1.00 cm although a
// centimetre is nearer 566.9.
TEST(MeasureText, FormatsWithFixedDecimals) {
  SeparatorScope point(u'.');
  const struct {
    int twips;
    int unit;
    UINT flags;
    const char16_t* text;
  } cases[] = {
      {1440, qd::kUnitInches, 0, u"1.000"},      {0, qd::kUnitMillimetres, 0, u"0.0"},
      {567, qd::kUnitCentimetres, 0, u"1.00"},   {-1440, qd::kUnitInches, 0, u"-1.000"},
      {240, qd::kUnitPoints, 0, u"12.0"},         {1440, qd::kUnitMillimetres, qd::kFineScale, u"25.40"},
  };
  for (const auto& c : cases) {
    WCHAR text[24];
    const int scale = qd::UnitScale(c.unit, c.flags);
    qd::FormatFixed(qd::TwipsToUnit(c.twips, c.unit, scale), text, scale);
    EXPECT_EQ(std::u16string(text), c.text);
  }
  WCHAR text[24];
  qd::FormatFixed(1250, text, 100);
  EXPECT_EQ(std::u16string(text), u"12.50") << "trailing zeros stay";
}

INT_PTR CALLBACK UnitsProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Keeps the header's address in DWLP_USER. ShowDialogMessage depends on it: with the slot
    // cleared it shows nothing.
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
    // The unit and flags have to agree with those given to InitMeasureSpin, or a step would read
    // the field in another unit.
    if (change->hdr.code == UDN_DELTAPOS) qd::StepMeasureSpin(dialog, 41, change, qd::kUnitCentimetres, 0);
    return TRUE;
  }
  (void)wparam;
  return FALSE;
}

class MeasureFields : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 120, 60, u"Units");
    // The edit comes directly before the up-down because UDS_AUTOBUDDY takes the preceding window
    // as its buddy.
    t.Item(21, u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 40, 12).Item(41, u"msctls_updown32", UDS_AUTOBUDDY, 46, 5, 10, 12);
    header_.hosted = 1;
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, UnitsProc, reinterpret_cast<LPARAM>(&header_));
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // Goes before the base class clears up and while header_, whose address the dialog holds,
    // still exists.
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  // Puts the text into the real edit field and reads it back through the control, so the control's
  // handling is covered too. A caller that only needs the result leaves the value pointer out.
  int Read(const char16_t* text, int unit, UINT flags = 0, int* value = nullptr) {
    SetDlgItemTextW(dialog_, 21, text);
    int v = 0;
    const int result = qd::ReadMeasureField(dialog_, 21, &v, unit, flags);
    if (value != nullptr) *value = v;
    return result;
  }
  qd::DialogHeader header_{};
  HWND dialog_ = nullptr;
};

TEST_F(MeasureFields, ReadsFieldsIntoTwips) {
  SeparatorScope comma(u',');
  int value = 0;
  EXPECT_EQ(Read(u"1,5", qd::kUnitMillimetres, 0, &value), 1);
  // 1.5 mm is 1.5 * 1440 / 25.4 = 85.04 twips, stored as 85.
  EXPECT_EQ(value, 85);
  EXPECT_EQ(Read(u"1", qd::kUnitInches, 0, &value), 1);
  EXPECT_EQ(value, 1440);
  EXPECT_EQ(Read(u"12", qd::kUnitPoints, 0, &value), 1);
  EXPECT_EQ(value, 240);
  EXPECT_EQ(Read(u"", qd::kUnitInches, qd::kAllowEmpty, &value), 1);
  // -1 tells an empty field from a typed 0.
  EXPECT_EQ(value, -1) << "empty allowed";
  EXPECT_EQ(Read(u"x", qd::kUnitInches), 0);
}

TEST_F(MeasureFields, StepsFromTheFieldsTextToTheNextMultiple) {
  SeparatorScope point(u'.');
  // 709 twips is about 1.2506 cm and appears as 1.25. The maximum of 1000000 is far above what the
  // control is given.
  qd::InitMeasureSpin(dialog_, 41, 21, 709, 0, 1000000, qd::kUnitCentimetres, 0);
  int low = 0, high = 0;
  SendDlgItemMessageW(dialog_, 41, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(high, 32767) << "the up-down maximum is capped";
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 21)), u"1.25");
  HWND updown = GetDlgItem(dialog_, 41);
  RECT r;
  GetClientRect(updown, &r);
  // A point near the top edge hits the up arrow and one near the bottom edge the down arrow. The
  // button release ends the press before the text is examined.
  SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 1));
  SendMessageW(updown, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 1));
  // The step is 0.10 and lands on its multiples, so 1.25 goes to 1.30 and not to 1.35.
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 21)), u"1.30") << "up from 1.25 lands on 1.30, not 1.35";
  // Changes the text behind the up-down's back. Stepping from its last position would give 1.20,
  // while stepping from the text gives 1.90.
  SetDlgItemTextW(dialog_, 21, u"2.00");
  SendMessageW(updown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 1));
  SendMessageW(updown, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 1));
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 21)), u"1.90") << "the field's text is the truth";
}

TEST_F(MeasureFields, HostedMessagesGoToTheHostAndTheFieldTakesTheFocus) {
  StartSpy();
  qd::ShowDialogMessageById(dialog_, 19, 21, &header_, false);
  StopSpy();
  const SeenMessage* shown = nullptr;
  for (const SeenMessage& m : Seen()) {
    // Keeps the last match, and the window test leaves out the same message sent elsewhere.
    if (m.message == qd::kHostShowMessage && m.window == dialog_) shown = &m;
  }
  ASSERT_NE(shown, nullptr) << "hosted: 2073 instead of a message box";
  EXPECT_EQ(shown->wparam, 0u);
  EXPECT_EQ(QdTestMessageBoxCount(), 0u);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 21));
  header_.hosted = 0;
  // Zeroes the counter, so the 1 below belongs to the next call alone.
  QdTestResetMessageBoxes();
  qd::ShowDialogMessageById(dialog_, 19, 0, &header_, false);
  EXPECT_EQ(QdTestMessageBoxCount(), 1u);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
  // Takes the record away from the dialog; the unchanged count then shows that no box was opened.
  SetWindowLongPtrW(dialog_, DWLP_USER, 0);
  qd::ShowDialogMessage(dialog_, u"no record", 0, false);
  EXPECT_EQ(QdTestMessageBoxCount(), 1u) << "a dialog without a record shows nothing";
}

TEST_F(MeasureFields, MessagesWithAMeasureNameTheUnit) {
  SeparatorScope point(u'.');
  header_.hosted = 0;
  QdTestResetMessageBoxes();
  // The amount follows the message text with its unit: 1440 twips is 1.00 inch, and 567 twips
  // below is 10.0 mm. Here an inch has two decimals, not the three of the field format.
  qd::ShowDialogMessageWithMeasure(dialog_, 19, 0, &header_, 1440, qd::kUnitInches, false);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value. 1.00 inch.");
  qd::ShowDialogMessageWithMeasure(dialog_, 19, 0, &header_, 567, qd::kUnitMillimetres, false);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value. 10.0 mm.");
  qd::ShowDialogMessageWithMeasure(dialog_, 19, 0, &header_, 0, qd::kUnitCentimetres, false);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.") << "no measure for 0";
  EXPECT_EQ(QdTestLastMessageBoxStyle(), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxCaption()), u"Units");
}

TEST_F(MeasureFields, ModelessDialogsGoIntoTheOwnersTopRightCorner) {
  HMONITOR monitor = MonitorFromWindow(parent_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  // Starts 300 pixels left of the monitor's edge but is 600 wide, so the owner's right corner lies
  // 300 pixels off the screen.
  SetWindowPos(parent_, nullptr, info.rcMonitor.right - 300, 100, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(parent_, SW_SHOWNA);
  qd::PlaceDialogBesideOwner(dialog_, parent_);
  RECT r;
  GetWindowRect(dialog_, &r);
  EXPECT_EQ(r.right, info.rcMonitor.right) << "kept on the screen";
  EXPECT_EQ(r.top, 100);
  SetWindowPos(parent_, nullptr, 100, 50, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  qd::PlaceDialogBesideOwner(dialog_, parent_);
  GetWindowRect(dialog_, &r);
  // Nothing needs clamping now: 100 + 600 = 700.
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.top, 50);
}

TEST_F(MeasureFields, ComboListsStopAtTheBlocksEnd) {
  TemplateBuilder t(WS_POPUP, 120, 80);
  t.Item(11, u"ComboBox", CBS_DROPDOWNLIST, 5, 5, 80, 60);
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, UnitsProc, 0);
  const char16_t strings[] = u"one\0two\0two\0three";  // no closing empty string
  // Leaves out the literal's own terminator, so the block ends right after "three" and only its
  // size tells the filling code where to stop.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(strings) - sizeof(char16_t));
  std::memcpy(block, strings, sizeof(strings) - sizeof(char16_t));
  qd::FillComboFromList(dialog, 11, block);
  HWND combo = GetDlgItem(dialog, 11);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  qd::RemoveAdjacentDuplicates(combo);
  // The two neighbouring "two" entries become one, which leaves 3 of 4.
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  GlobalFree(block);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace dialogtest
