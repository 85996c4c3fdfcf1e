// The colour chooser opened through OpenDialog: fields, custom colours, the host's texts and
// what a hosted chooser applies to its owner on OK.
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/open_dialog.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// A small window class that logs the colour messages it receives acts as the chooser's owner, so
// the tests see exactly what a hosted chooser applies. Each test fills a ColorDialogValues and
// opens the chooser through OpenDialog. For a modal chooser the lambda in Script() runs inside
// that call, so it is set first, and the result is read from the values afterwards. For a hosted
// one OpenDialog answers with the window, which the test then operates and which ends on OK. The
// logs are static and outlive a test, so they are cleared before use.
struct Applied {
  UINT message;
  WPARAM wparam;
  uint32_t pair[2];
};

std::vector<Applied>& AppliedLog() {
  static std::vector<Applied> log;
  return log;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_SETCHARCOLORS || message == QDM_SETPARACOLORS || message == QDM_SETBACKCOLOR ||
      message == 1261) {
    Applied a{message, wparam, {0, 0}};
    if (message == QDM_SETCHARCOLORS || message == QDM_SETPARACOLORS) {
      // The lparam points to two colours owned by the sender. They are copied during the call
      // because the log is read after the chooser is gone.
      std::memcpy(a.pair, reinterpret_cast<const uint32_t*>(lparam), sizeof(a.pair));
    } else if (message == QDM_SETBACKCOLOR) {
      // Here the lparam is the colour itself, not a pointer, so the second half of the pair stays
      // 0.
      a.pair[0] = static_cast<uint32_t>(lparam);
    }
    AppliedLog().push_back(a);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class ColourChooser : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = OwnerProc;
    c.lpszClassName = u"QdTestColourOwner";
    RegisterClassExW(&c);
    owner_ = CreateWindowExW(0, u"QdTestColourOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    AppliedLog().clear();
  }
  void TearDown() override {
    // The window goes first: a class cannot be unregistered while a window of it still exists.
    DestroyWindow(owner_);
    UnregisterClassW(u"QdTestColourOwner", nullptr);
    DialogTest::TearDown();
  }
  // The flag in the header decides what OpenDialog returns: a modal result when it is 0, the
  // window handle when it is 1.
  qd::ColorDialogValues Values(uint16_t target, uint32_t colour, bool hosted) {
    qd::ColorDialogValues values{};
    values.header.owner = owner_;
    values.header.hosted = hosted ? 1 : 0;
    values.color = colour;
    values.target = target;
    return values;
  }
  // The chooser reacts to each field as it is written, so the intended colour is complete only
  // after the third call.
  static void SetRgb(HWND dialog, int r, int g, int b) {
    SetDlgItemInt(dialog, qd::kRedField, static_cast<UINT>(r), FALSE);
    SetDlgItemInt(dialog, qd::kGreenField, static_cast<UINT>(g), FALSE);
    SetDlgItemInt(dialog, qd::kBlueField, static_cast<UINT>(b), FALSE);
  }
  static void SetRgb(HWND dialog, COLORREF c) { SetRgb(dialog, GetRValue(c), GetGValue(c), GetBValue(c)); }
  // Sends the notification a real click would produce. SendMessageW returns after the dialog has
  // handled it, so a hosted chooser may already be destroyed by then.
  static void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  HWND owner_ = nullptr;
};

TEST_F(ColourChooser, TypedValuesAreLimitedAndDeriveTheOtherChannels) {
  std::u16string red;
  int hue = -1, saturation = -1, luminance = -1;
  Script() = [&](HWND dialog) {
    // Only red is typed. It is cut to 255 and the untouched green and blue count as 0, which gives
    // pure red: hue 0, saturation 240 and luminance 255 * 240 / (2 * 255) = 120.
    SetDlgItemTextW(dialog, qd::kRedField, u"300");
    red = TextOf(GetDlgItem(dialog, qd::kRedField));
    hue = static_cast<int>(GetDlgItemInt(dialog, qd::kHueField, nullptr, FALSE));
    saturation = static_cast<int>(GetDlgItemInt(dialog, qd::kSaturationField, nullptr, FALSE));
    luminance = static_cast<int>(GetDlgItemInt(dialog, qd::kLuminanceField, nullptr, FALSE));
    // The fields are read before this press, since the controls are gone once the modal call
    // returns.
    Press(dialog, IDCANCEL);
  };
  qd::ColorDialogValues values = Values(qd::kTargetTextColour, 0x80000000, false);
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values), qd::kDialogCancelled);
  EXPECT_EQ(red, u"255");
  EXPECT_EQ(hue, 0) << "pure red";
  EXPECT_EQ(saturation, 240);
  EXPECT_EQ(luminance, 120);
  EXPECT_EQ(values.color, 0x80000000u) << "Cancel changes nothing";
}

TEST_F(ColourChooser, AddingCustomColoursFillsColumnByColumn) {
  const COLORREF colours[3] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)};
  Script() = [&](HWND dialog) {
    for (COLORREF c : colours) {
      SetRgb(dialog, c);
      Press(dialog, qd::kAddCustom);
    }
    Press(dialog, IDOK);
  };
  qd::ColorDialogValues values = Values(qd::kTargetTextColour, 0x112233, false);
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values), qd::kDialogConfirmed);
  // The array holds rows of eight, so cell (column, row) has the index row * 8 + column. Filling
  // goes down a column first, hence the indices 0, 8 and 1 for the three additions.
  const COLORREF* custom = qd::ProcessCustomColours();
  EXPECT_EQ(custom[0], colours[0]) << "cell (0, 0)";
  EXPECT_EQ(custom[8], colours[1]) << "cell (0, 1)";
  EXPECT_EQ(custom[1], colours[2]) << "cell (1, 0)";
  EXPECT_EQ(values.color, colours[2]);
}

TEST_F(ColourChooser, ModalResultsMapTheAutomaticAndTheBackgroundColour) {
  // The system colours are read at run time, because the chooser compares with the current scheme
  // and not with fixed values.
  const COLORREF window_colour = GetSysColor(COLOR_WINDOW);
  const COLORREF text_colour = GetSysColor(COLOR_WINDOWTEXT);
  const struct {
    uint16_t target;
    COLORREF chosen;
    uint32_t expected;
  } cases[] = {
      {qd::kTargetTextColour, text_colour, 0x40000000},
      {qd::kTargetTextColour, 0x123456, 0x123456},
      {qd::kTargetTextBackground, window_colour, 0x50000000},  // the background beneath wins
      {qd::kTargetPage, window_colour, 0x40000000},
  };
  for (const auto& c : cases) {
    Script() = [&](HWND dialog) {
      SetRgb(dialog, c.chosen);
      Press(dialog, IDOK);
    };
    // Every case starts from the mixed marker 0x80000000, so the expected value can only come from
    // what the script chose.
    qd::ColorDialogValues values = Values(c.target, 0x80000000, false);
    EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values), qd::kDialogConfirmed);
    EXPECT_EQ(values.color, c.expected) << c.target;
  }
}

TEST_F(ColourChooser, HostedOkAppliesByTarget) {
  const COLORREF text_colour = GetSysColor(COLOR_WINDOWTEXT);
  const struct {
    uint16_t target;
    uint32_t start;
    COLORREF chosen;  // 0xFFFFFFFF: leave it
    UINT message;
    WPARAM wparam;
    uint32_t first, second;
  } cases[] = {
      {qd::kTargetTextColour, 0x80000000, 0x0000FF, QDM_SETCHARCOLORS, 2, 0x0000FF, 0x80000000},
      {qd::kTargetTextColour, 0x80000000, text_colour, QDM_SETCHARCOLORS, 1, text_colour, 0x80000000},
      {qd::kTargetTextBackground, 0x80000000, GetSysColor(COLOR_WINDOW), QDM_SETCHARCOLORS, 16, 0x80000000,
       GetSysColor(COLOR_WINDOW)},
      {qd::kTargetTextBackground, 0x80000000, 0x00FF00, QDM_SETCHARCOLORS, 8, 0x80000000, 0x00FF00},
      {qd::kTargetPage, 0x80000000, 0x00FF00, QDM_SETBACKCOLOR, 0, 0x00FF00, 0},
      {qd::kTargetBackground, 0x80000000, 0x00FF00, QDM_SETPARACOLORS, 0, 0x00FF00, 0x80000000},
      {qd::kTargetTextColour, 0x80000000, 0xFFFFFFFF, 0, 0, 0, 0},  // opened mixed, left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    AppliedLog().clear();
    qd::ColorDialogValues values = Values(c.target, c.start, true);
    auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values));
    ASSERT_NE(dialog, nullptr);
    if (c.chosen != 0xFFFFFFFF) SetRgb(dialog, c.chosen);
    Press(dialog, IDOK);
    EXPECT_FALSE(IsWindow(dialog)) << "a hosted chooser destroys itself";
    std::vector<Applied> char_or_para;
    for (const Applied& a : AppliedLog()) {
      // Message 1261 may accompany the colour message and is left out of the count. When no colour
      // was chosen the whole log must be empty, 1261 included.
      if (a.message != 1261) char_or_para.push_back(a);
    }
    if (c.message == 0) {
      EXPECT_TRUE(AppliedLog().empty()) << "no colour chosen: nothing is applied";
      continue;
    }
    ASSERT_EQ(char_or_para.size(), 1u);
    EXPECT_EQ(char_or_para[0].message, c.message);
    EXPECT_EQ(char_or_para[0].wparam, c.wparam);
    EXPECT_EQ(char_or_para[0].pair[0], c.first);
    // The background message has no second colour to compare.
    if (c.message != QDM_SETBACKCOLOR) {
      EXPECT_EQ(char_or_para[0].pair[1], c.second);
    }
  }
}

std::vector<UINT>& Requests() {
  static std::vector<UINT> requests;
  return requests;
}

INT HostTexts(UINT request, WCHAR* buffer) {
  Requests().push_back(request);
  if (request == (0xFF0000u | 3812)) {
    const std::u16string text = u"Host &Add";
    // No terminator is copied, so the exact match on this text in the test depends on the buffer
    // being zeroed beforehand.
    std::copy(text.begin(), text.end(), buffer);
  }
  if (request == (0xFF0000u | 3800)) {
    for (int i = 0; i < 255; ++i) buffer[i] = u'x';  // a host that fills the whole buffer
  }
  return 0;
}

TEST_F(ColourChooser, HostTextsAreAskedFromTheLastControlDown) {
  Requests().clear();
  qd::ColorDialogValues values = Values(0, 0x80000000, true);
  values.header.language = 20000;
  // With this language the handle is no module but the address of a function, which is called for
  // each text.
  values.header.string_module = reinterpret_cast<HANDLE>(&HostTexts);
  auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values));
  ASSERT_NE(dialog, nullptr);
  std::vector<UINT> dialog_texts;
  for (UINT r : Requests()) {
    // The high word marks the kind of request and the low word holds the text's number; other
    // kinds are ignored here.
    if ((r & 0xFFFF0000u) == 0xFF0000u) dialog_texts.push_back(r & 0xFFFF);
  }
  // The caption, 3800, is asked first, then the controls from 3812 down to 3801.
  std::vector<UINT> expected{3800};
  for (UINT n = 3812; n >= 3801; --n) expected.push_back(n);
  EXPECT_EQ(dialog_texts, expected);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kAddCustom)), u"Host &Add");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 81)), u"&Basic colors:") << "an empty answer keeps the template's text";
  EXPECT_EQ(TextOf(dialog).size(), 254u) << "the caption ends inside the buffer";
  // Nobody pressed OK or Cancel, so the hosted window is still alive and the test has to destroy
  // it.
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace dialogtest
