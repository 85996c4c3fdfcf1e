// Controls that do not scroll and controls that size themselves, through real editor
// windows: input that would need a line below the view is taken back with one beep, text
// that fits stays, and auto-sizing windows grow to their content or tell the host the size
// instead. (Text that is too tall and deleting until it fits: overflow_trim_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "core/editor_instance.h"
#include "layout/line_entry.h"
#include "layout/units.h"
#include "qdwin/test_user.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using TypeProc = int (*)(HWND, const WCHAR*, int);

// Tested against the instance's style_options: after input has been taken back this bit must be
// clear.
constexpr uint32_t kTextDoesNotFit = 0x40000000;

template <typename T>
T V(T value) {
  return value;
}

// Drives real windows from outside: text goes in by message or through the exported typing
// function, results come back as text, caret, window size, beeps and logged notifications, and the
// locked instance is read only for what no message used here reports.
class FixedSize : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    type_ = Export<TypeProc>("QDTestTypeText");
    ASSERT_NE(type_, nullptr);
    ShowWindow(parent_, SW_SHOW);
    // The beep count is read relative to this reset, so a test that expects silence needs no reset
    // of its own.
    QdTestResetMessageBoxes();
  }

  HWND Shown(RECT rect = {10, 10, 310, 110}) {
    HWND window = Create(nullptr, rect);
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a function without
    // a result.
    EXPECT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
  }
  static void SetText(HWND window, const std::u16string& text) {
    ASSERT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  }
  // A failed ASSERT here leaves this helper only; the calling test goes on.
  void Type(HWND window, const std::u16string& text) {
    ASSERT_EQ(type_(window, text.c_str(), static_cast<int>(text.size())), 1);
  }
  static void CaretToEnd(HWND window) {
    const int32_t end[2] = {-1, -1};
    SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  }
  // The text as the document holds it: paragraph marks without the CR that WM_GETTEXT adds.
  static std::u16string Plain(HWND window) {
    std::u16string text = Text(window);
    std::erase(text, u'\r');
    return text;
  }
  static int32_t Caret(HWND window) {
    int32_t pair[2] = {0, 0};
    SendMessageW(window, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
    // This is the start of the selection, which equals the caret position only while nothing is
    // selected.
    return pair[0];
  }
  // A fixed window whose client area holds three lines of the default font, not four.
  HWND ThreeLinesHigh() {
    HWND window = Shown();
    SetText(window, u"a");
    int32_t line = 0;
    // The line height is taken from the laid-out "a" instead of being assumed, so the helper
    // follows whatever default font the window has.
    WithInstance(window, [&](qd::CEditorInstance* instance) { line = instance->first_block->Line(1).height; });
    EXPECT_GT(line, 0);
    // One pixel above three lines, then more if rounding still leaves it short. With a line of 270
    // twips, 810 twips are 54 pixels; 55 pixels are 825 twips, enough for three lines and well
    // below the 1080 of four.
    int pixels = qd::TwipsToPixels(3 * line, 96, 100) + 1;
    while (qd::PixelsToTwips(pixels, 96, 100) < 3 * line) ++pixels;
    EXPECT_LT(qd::PixelsToTwips(pixels, 96, 100), 4 * line);
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // SetWindowPos takes the outer height, so the frame is added: outer height minus client
    // height, where client.bottom is the client height because a client rectangle starts at 0.
    // Example: outer 100, client 96 and 55 wanted pixels give 59.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, pixels + (outer.bottom - outer.top) - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
    return window;
  }
  static uint32_t Style(HWND window) {
    uint32_t style = 0;
    WithInstance(window, [&](qd::CEditorInstance* instance) { style = instance->style_options; });
    return style;
  }
  static qd::LineEntry Trailing(HWND window) {
    qd::LineEntry trailing{};
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
    });
    return trailing;
  }
  // Counts since the log was last cleared, so tests clear it just before the input they measure.
  static int Notices(UINT code) { return Log().Count(WM_NOTIFY, code); }

  TypeProc type_ = nullptr;
};

// The cases reach a fourth line in two ways, by a new paragraph and by a word too long for the
// line. The last repeats the first with behaviour option 0x40000, which silences the beep but
// still removes the input.
TEST_F(FixedSize, InputThatWouldStartAFourthLineIsTakenBackWithOneBeep) {
  struct Case {
    std::u16string insertion;
    bool no_beep;
    UINT beeps;
  } cases[] = {
      {u"\nfour", false, 1},
      {u" " + std::u16string(300, u'x'), false, 1},
      {u"\nfour", true, 0},
  };
  for (const Case& c : cases) {
    HWND window = ThreeLinesHigh();
    SetText(window, u"one\ntwo\nthree");
    if (c.no_beep) SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x40000, 0);
    CaretToEnd(window);
    const std::u16string before = Plain(window);
    QdTestResetMessageBoxes();
    Type(window, c.insertion);
    EXPECT_EQ(Plain(window), before) << "the insertion is removed, nothing more";
    // Plain() drops the CRs, so its length counts a paragraph mark as one position, as the caret
    // does: "one\ntwo\nthree" ends at 13.
    EXPECT_EQ(Caret(window), static_cast<int32_t>(before.size())) << "the caret moved back by what was deleted";
    EXPECT_EQ(QdTestBeepCount(), c.beeps);
    EXPECT_EQ(Style(window) & kTextDoesNotFit, 0u);
    DestroyWindow(window);
  }
}

TEST_F(FixedSize, InputThatFitsStaysWithoutABeep) {
  HWND window = ThreeLinesHigh();
  SetText(window, u"one\ntwo\nthree");
  CaretToEnd(window);
  Type(window, u" more");
  EXPECT_EQ(Plain(window), u"one\ntwo\nthree more");
  EXPECT_EQ(QdTestBeepCount(), 0u);
}

TEST_F(FixedSize, AHostThatSizesTheWindowIsToldAndTheWindowKeepsItsSize) {
  HWND window = Shown();
  const int32_t limits[4] = {600, 400, 0, 0};
  SendMessageW(window, QDM_SETAUTOSIZE, 0x4 | 0x20, reinterpret_cast<LPARAM>(limits));
  RECT before{};
  GetWindowRect(window, &before);
  CaretToEnd(window);
  // Drops what setting the text size mode and moving the caret may have logged, so the notices
  // counted below come from the typing.
  Log().events.clear();
  Type(window, std::u16string(20, u'\n'));
  EXPECT_GE(Notices(QDN_AUTOSIZEWIDTH), 1);
  EXPECT_GE(Notices(QDN_AUTOSIZEHEIGHT), 1);
  RECT after{};
  GetWindowRect(window, &after);
  // Flag 0x20 makes the difference to the next test: the host gets the size notices, and the
  // window itself is not resized.
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(FixedSize, AnAutoSizingWindowGrowsUpToTheZoomedMaximum) {
  struct Case {
    int zoom;
    int height;
  } cases[] = {{100, 400}, {50, 200}};
  for (const Case& c : cases) {
    HWND window = Shown();
    if (c.zoom != 100) {
      ASSERT_EQ(SendMessageW(window, QDM_SETZOOM, c.zoom, 0), 1);
    }
    const int32_t limits[4] = {600, 400, 0, 0};
    SendMessageW(window, QDM_SETAUTOSIZE, 0x4, reinterpret_cast<LPARAM>(limits));
    CaretToEnd(window);
    Log().events.clear();
    Type(window, std::u16string(60, u'\n'));
    RECT after{};
    GetWindowRect(window, &after);
    // The maximum scales with the zoom: 400 * 50 / 100 = 200. It bounds the outer window
    // rectangle, frame included.
    EXPECT_EQ(after.bottom - after.top, c.height) << "zoom " << c.zoom;
    // Sixty paragraph marks arrive in one typing call and yield a single growth notice, not one
    // for each line.
    EXPECT_EQ(Notices(QDN_HEIGHTINCREASED), 1) << "zoom " << c.zoom;
    EXPECT_EQ(Notices(QDN_AUTOSIZEHEIGHT), 0);
    DestroyWindow(window);
  }
}

}  // namespace
}  // namespace qdtest
