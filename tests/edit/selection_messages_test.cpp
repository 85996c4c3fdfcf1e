// Caret movement and mouse selection as the window's messages drive them: the key-downs and
// the goal column, double and third clicks on the test clock, the selection band, dragging
// into the auto-scroll margin and the button-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "caret_fixture.h"
#include "edit/caret_goal.h"
#include "edit/edit_timers.h"
#include "qd34.h"
#include "layout/line_entry.h"
#include "store/text_block.h"

namespace {

using edit_test::CaretWindowTest;

// Sends keyboard and mouse messages to one live editor window and reads back the selection, goal
// column, mode bits, running timer and scroll position. The fixture swaps in a manual clock, so
// the double-click and auto-scroll timers move on only when a test advances the time. Key and
// Mouse send a message and then pump the queue, so its effects can be checked as soon as they
// return. At turns layout twips into the client pixels that the mouse messages carry. Selection()
// gives the caret first and the anchor second, so a pair such as (4, 0) means the caret is at the
// end.
constexpr uint32_t kMouseModes = 0xF000;  // line, paragraph, word and column selection

// The callback gets nothing but the record, so the codes collect in a static that outlives each
// test. SetUp empties it before registering the callback, which lets a test count from zero.
std::vector<UINT>& Notices() {
  static std::vector<UINT> codes;
  return codes;
}
INT RecordNotice(NotificationRecord* record) {
  Notices().push_back(record->code);
  return 0;
}

class SelectionMessagesTest : public CaretWindowTest {
 protected:
  void SetUp() override {
    CaretWindowTest::SetUp();
    QdTestUseManualClock(TRUE);
    Notices().clear();
    SendMessageW(window_, QDM_SETNOTIFYCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordNotice));
  }
  void TearDown() override {
    // Stops whatever timer a test left running, such as the one a double click starts. This has to
    // come before the base TearDown, while the window and its instance are still there to stop it
    // on.
    WithInstance([&](qd::CEditorInstance* instance) { (void)qd::StopEditTimer(window_, instance, qd::RunningEditTimer()); });
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    CaretWindowTest::TearDown();
    QdTestUseManualClock(FALSE);
  }

  void Key(UINT key, bool shift = false) {
    BYTE keys[256] = {};
    // A sent WM_KEYDOWN does not change the thread's key table, so Shift has to be set there by
    // hand; 0x80 is the bit for a key that is down. It is cleared again after the message so that
    // the next key is not shifted too.
    if (shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window_, WM_KEYDOWN, key, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    (void)QdTestPump();
  }
  // The client point (pixels) of a layout x and a y in twips, as the window's mapping has it.
  LPARAM At(int32_t x, int32_t y) {
    HDC dc = GetDC(window_);
    POINT p{x, 0};
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 1, instance);
      LPtoDP(dc, &p, 1);
      // Vertical scrolling is not subtracted, so y counts from the top of the view. At zoom 100, y
      // = 100 gives 100 * 100 / 1500 = pixel 6; at zoom 1500 it gives pixel 100.
      p.y = y * instance->zoom / 1500;  // 15 twips a pixel at 100 percent
    });
    ReleaseDC(window_, dc);
    return MAKELPARAM(p.x, p.y);
  }
  void Mouse(UINT message, LPARAM at, WPARAM buttons = MK_LBUTTON) {
    SendMessageW(window_, message, buttons, at);
    (void)QdTestPump();
  }
  void Click(LPARAM at) {
    Mouse(WM_LBUTTONDOWN, at);
    Mouse(WM_LBUTTONUP, at, 0);
  }
  int32_t ScrollY() {
    int32_t y = 0;
    WithInstance([&](qd::CEditorInstance* instance) { y = instance->scroll_y; });
    return y;
  }
};

TEST_F(SelectionMessagesTest, HorizontalKeysResetTheGoalColumnAndVerticalKeysKeepIt) {
  Show(u"abcdefghij\nabc\nabcdefgh");
  for (UINT key : {VK_RIGHT, VK_LEFT, VK_HOME, VK_END}) {
    // Position 8 is column 8 of the first line. The second line runs from 11 to its mark at 14, so
    // Down stops at 14 while the goal still remembers the wider column.
    Select(8, 8);
    Key(VK_DOWN);
    ASSERT_EQ(Selection(), std::make_pair(14, 14)) << "\"abc|\" is as far as the short line goes";
    const int32_t goal = qd::CaretGoalX();
    ASSERT_NE(goal, qd::kNoCaretGoalX);
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(qd::CaretGoalX(), goal) << "Up and Down keep the goal";
    // Right is sent with Shift, so a move that extends the selection is covered as well.
    Key(key, key == VK_RIGHT);
    EXPECT_EQ(qd::CaretGoalX(), qd::kNoCaretGoalX) << key;
  }
}

TEST_F(SelectionMessagesTest, ADoubleClickSelectsTheWordAndAPressInItsWindowTheParagraph) {
  Show(u"foo bar\nbaz");
  const LPARAM at_foo = At(150, 100);
  Click(at_foo);
  ASSERT_EQ(Selection(), std::make_pair(2, 2));
  // The system makes double-click messages only from real input, so the test sends this one
  // itself.
  Mouse(WM_LBUTTONDBLCLK, at_foo);
  EXPECT_EQ(Selection(), std::make_pair(4, 0)) << "the word and the blank after it";
  EXPECT_EQ(std::count(Notices().begin(), Notices().end(), static_cast<UINT>(QDN_DBLCLK)), 1);
  EXPECT_NE(StyleBits() & 0x8000u, 0u) << "word mode while the button is down";
  Mouse(WM_LBUTTONUP, at_foo, 0);
  EXPECT_EQ(StyleBits() & kMouseModes, 0u) << "the button-up ends the mode";
  EXPECT_TRUE(qd::IsEditTimerRunning(qd::kTimerDoubleClick));

  (void)QdTestAdvanceTime(200);
  Mouse(WM_LBUTTONDOWN, at_foo);
  EXPECT_EQ(Selection(), std::make_pair(8, 0)) << "200 ms later: the paragraph";
  EXPECT_NE(StyleBits() & 0x4000u, 0u) << "paragraph mode";
  Mouse(WM_LBUTTONUP, at_foo, 0);
  EXPECT_EQ(StyleBits() & kMouseModes, 0u);

  // This time the clock moves on 300 ms before the button-up. With the 200 ms case above, that
  // places the limit for a third click between the two times.
  Mouse(WM_LBUTTONDBLCLK, at_foo);
  (void)QdTestAdvanceTime(300);
  Mouse(WM_LBUTTONUP, at_foo, 0);
  Click(at_foo);
  EXPECT_EQ(Selection(), std::make_pair(2, 2)) << "300 ms after the double click a press places the caret";
}

TEST_F(SelectionMessagesTest, APressSixtyOneTwipsLeftOfTheTextSelectsTheLineAndSixtyDoesNot) {
  ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0002, 0), 1);  // the window views stop at 400 percent
  // At 100 percent a pixel is 15 twips, and 60 and 61 twips would fall on the same pixel. The view
  // mode has to change first, because the window views would not accept this zoom.
  ASSERT_EQ(SendMessageW(window_, QDM_SETZOOM, 1500, 1), 1) << "one twip a pixel";
  Show(u"ab\ncd");
  int32_t text_left = 0;
  WithInstance([&](qd::CEditorInstance* instance) { text_left = instance->first_block->Line(1).text_area_left; });
  Click(At(text_left - 60, 100));
  EXPECT_EQ(Selection(), std::make_pair(0, 0)) << "60 twips is still a press on the text";
  Mouse(WM_LBUTTONDOWN, At(text_left - 61, 100));
  EXPECT_EQ(Selection(), std::make_pair(3, 0)) << "61 twips selects the line";
  EXPECT_NE(StyleBits() & 0x2000u, 0u) << "line mode";
  Mouse(WM_LBUTTONUP, At(text_left - 61, 100), 0);
  EXPECT_EQ(StyleBits() & kMouseModes, 0u);
}

TEST_F(SelectionMessagesTest, DraggingIntoTheMarginScrollsEveryThirtyMillisecondsAndExtends) {
  LongDocument();
  RECT client{};
  GetClientRect(window_, &client);
  Mouse(WM_LBUTTONDOWN, MAKELPARAM(20, 5));
  const int32_t anchor = Selection().second;
  Mouse(WM_MOUSEMOVE, MAKELPARAM(20, client.bottom - 12));
  EXPECT_EQ(qd::RunningEditTimer(), 0u) << "12 pixels inside the edge starts nothing";
  const int32_t caret_before = Selection().first;
  EXPECT_GT(caret_before, anchor) << "the drag extends";
  Mouse(WM_MOUSEMOVE, MAKELPARAM(20, client.bottom - 5));
  ASSERT_EQ(qd::RunningEditTimer(), qd::kTimerAutoScroll) << "5 pixels inside starts timer 3";
  // Taken after the move into the margin, so the steps below measure only what the timer scrolls.
  const int32_t start = ScrollY();
  const int32_t caret_at_edge = Selection().first;
  (void)QdTestAdvanceTime(29);
  EXPECT_EQ(ScrollY(), start) << "not before 30 ms";
  (void)QdTestAdvanceTime(1);
  EXPECT_EQ(ScrollY(), start + 90) << "6 pixels in twips";
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), start + 180);
  (void)QdTestAdvanceTime(60);  // past the next line
  EXPECT_GT(Selection().first, caret_at_edge) << "the selection follows the scrolled text";
  EXPECT_EQ(Selection().second, anchor);
  Mouse(WM_LBUTTONUP, MAKELPARAM(20, client.bottom - 5), 0);
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(qd::RunningEditTimer(), 0u) << "without the capture the next tick stops the timer";
}

}  // namespace

namespace {

// A window that does not scroll lays out only what fits: the main text ends where the first
// block's layout stopped, however many blocks follow, and no end of the selection goes past.
TEST_F(SelectionMessagesTest, AFixedWindowKeepsTheSelectionInTheTextThatFits) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += std::u16string(99, static_cast<char16_t>(u'a' + i % 26)) + u'\n';
  Show(text.c_str());
  int32_t cut = 0;
  WithInstance([&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* first = instance->first_block;
    ASSERT_NE(first->next, nullptr) << "more than one block";
    const qd::LineEntry& trailing = first->Line(static_cast<uint32_t>(first->line_count + 1));
    ASSERT_EQ(trailing.hidden_chars, qd::kTrailingTextCut);
    // The trailing entry starts at the first character that did not fit, so the mark before it is
    // the last one shown. Its block offset serves as a document position only because this is the
    // first block.
    cut = trailing.first_char - 1;  // the main text ends before the last shown mark
  });
  Select(25000, 20);
  EXPECT_EQ(Selection(), std::make_pair(cut, 20));
  const INT whole[2] = {0, -1};
  SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(whole));
  EXPECT_EQ(Selection(), std::make_pair(0, static_cast<int32_t>(text.size()))) << "the anchor at the very end";
}

}  // namespace
