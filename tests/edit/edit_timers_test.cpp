// The editing timers on the test clock: one at a time in the process, the double-click
// window, auto-scroll at the client edge, and the timer of a window that goes away.
#include <gtest/gtest.h>

#include "caret_fixture.h"
#include "core/hosted_mode.h"
#include "edit/edit_timers.h"
#include "qd34.h"

namespace {

using edit_test::CaretWindowTest;

// Checks which editing timer runs, when it ends and how far its ticks scroll, on a clock the tests
// advance by hand. The running timer is shared by the windows of the process, so TearDown stops it
// before the window goes. Start hands back the interval it was given when another timer is already
// running, which is how the tests tell a refusal from a start. The auto-scroll tests take the
// capture, offer a point near the client edge and read scroll_y after the ticks.
class EditTimersTest : public CaretWindowTest {
 protected:
  void SetUp() override {
    CaretWindowTest::SetUp();
    QdTestUseManualClock(TRUE);
  }
  void TearDown() override {
    // RunningEditTimer gives 0 when no timer runs, so this is also reached by tests that have
    // already stopped theirs.
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::StopEditTimer(window_, instance, qd::RunningEditTimer());
    });
    CaretWindowTest::TearDown();
    QdTestUseManualClock(FALSE);
  }
  LRESULT Start(HWND window, UINT_PTR id, UINT interval) {
    qd::LockedInstance instance(window);
    return qd::StartEditTimer(window, instance.get(), id, interval);
  }
  int32_t ScrollY() {
    int32_t y = 0;
    WithInstance([&](qd::CEditorInstance* instance) { y = instance->scroll_y; });
    return y;
  }
  int CheckAutoScroll(POINT point) {
    int answer = 0;
    // The capture comes before the check because the auto-scroll depends on it: a tick that finds
    // the capture gone stops the timer.
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::SetControlCapture(window_, instance);
      answer = qd::CheckAutoScrollStart(window_, instance, nullptr, point);
    });
    return answer;
  }
};

TEST_F(EditTimersTest, OnlyOneEditingTimerRunsAtATime) {
  EXPECT_NE(Start(window_, qd::kTimerDragDelay, 200), 0);
  EXPECT_EQ(Start(window_, qd::kTimerDoubleClick, 250), 250) << "a running timer: nothing started";
  EXPECT_EQ(qd::RunningEditTimer(), qd::kTimerDragDelay);
  WithInstance([&](qd::CEditorInstance* instance) {
    EXPECT_NE(qd::StopEditTimer(window_, instance, qd::kTimerDragDelay), 0);
  });
  EXPECT_EQ(qd::RunningEditTimer(), 0u);
  // Stopping a timer also resets the point remembered for it, with -1 as the x of no point.
  EXPECT_EQ(qd::RememberedEditTimerPoint().x, -1);
}

TEST_F(EditTimersTest, TheDoubleClickWindowLastsTwoHundredFiftyMilliseconds) {
  Show(u"foo bar\nbaz");
  Select(1, 1);
  ASSERT_EQ(Run(qd::kCaretSelectWord), 1);
  // The test starts the double-click window itself, since Run has only carried out the word
  // selection.
  ASSERT_NE(Start(window_, qd::kTimerDoubleClick, qd::kDoubleClickWindowMs), 0);
  (void)QdTestAdvanceTime(200);
  ASSERT_TRUE(qd::IsEditTimerRunning(qd::kTimerDoubleClick)) << "200 ms later a click is a third click";
  EXPECT_EQ(Run(qd::kCaretSelectParagraphAtPoint, POINT{150, 100}), 1);
  // The first paragraph is "foo bar" and its mark, 7 + 1 = 8 characters, so the selection covers 0
  // to 8.
  EXPECT_EQ(Selection(), std::make_pair(8, 0));
  (void)QdTestAdvanceTime(100);
  EXPECT_FALSE(qd::IsEditTimerRunning(qd::kTimerDoubleClick)) << "the window stopped itself";
  WithInstance([](qd::CEditorInstance* instance) { instance->style_options &= ~0xF000u; });  // the button-up
  EXPECT_EQ(Run(qd::kCaretPlaceAtPoint, POINT{115, 100}), 1);
  EXPECT_EQ(Selection(), std::make_pair(1, 1)) << "300 ms later a click places the caret";
}

TEST_F(EditTimersTest, APointInsideTheMarginStartsTheAutoScrollAndEachTickScrollsByItsDistance) {
  LongDocument();
  RECT client{};
  GetClientRect(window_, &client);
  // The inner area ends 11 pixels above the client bottom: 12 pixels up is still inside, while 5
  // pixels up is 6 beyond it and gives the step of 6 * 15 = 90 twips checked below.
  EXPECT_EQ(CheckAutoScroll(POINT{100, client.bottom - 12}), 0) << "12 pixels in: inside the inner area";
  EXPECT_EQ(qd::RunningEditTimer(), 0u);
  ASSERT_EQ(CheckAutoScroll(POINT{100, client.bottom - 5}), 1);
  EXPECT_EQ(qd::RunningEditTimer(), qd::kTimerAutoScroll);
  const int32_t start = ScrollY();
  (void)QdTestAdvanceTime(29);
  EXPECT_EQ(ScrollY(), start) << "not before 30 ms";
  (void)QdTestAdvanceTime(1);
  EXPECT_EQ(ScrollY(), start + 90) << "6 pixels beyond the inner area, 15 twips each";
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), start + 180);
  // The capture gone, the next tick takes its step and stops the timer.
  WithInstance([&](qd::CEditorInstance* instance) { qd::ReleaseControlCapture(window_, instance); });
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(qd::RunningEditTimer(), 0u);
  (void)QdTestAdvanceTime(60);
  // Three steps of 90: two with the capture held and one in the tick that stopped the timer. The
  // last 60 ms would have held two more ticks and made it 450.
  EXPECT_EQ(ScrollY(), start + 270);
}

TEST_F(EditTimersTest, TheObjectScrollStepFollowsTheCursor) {
  LongDocument();
  RECT client{};
  GetClientRect(window_, &client);
  POINT below{100, client.bottom - 5};
  ClientToScreen(window_, &below);
  // This timer gets no point from the test; each tick reads the cursor, so the mouse has to be
  // moved in screen coordinates before time advances.
  SetCursorPos(below.x, below.y);
  ASSERT_NE(Start(window_, qd::kTimerObjectScroll, qd::kAutoScrollIntervalMs), 0);
  const int32_t start = ScrollY();
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), start + 90);
  EXPECT_EQ(qd::RememberedEditTimerPoint().y, client.bottom - 5) << "the cursor in client coordinates";
  POINT inside{100, 100};
  ClientToScreen(window_, &inside);
  SetCursorPos(inside.x, inside.y);
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), start + 90) << "inside the inner area nothing scrolls";
  EXPECT_TRUE(qd::IsEditTimerRunning(qd::kTimerObjectScroll)) << "until the object subsystem stops it";
}

TEST_F(EditTimersTest, ADocumentThatFitsNeverAutoScrolls) {
  Show(u"short");
  RECT client{};
  GetClientRect(window_, &client);
  // The same point, 5 pixels above the bottom, starts the scroll in a long document, so only the
  // length of the text makes the difference.
  EXPECT_EQ(CheckAutoScroll(POINT{100, client.bottom - 5}), 0);
  EXPECT_EQ(qd::RunningEditTimer(), 0u);
}

TEST_F(EditTimersTest, AWindowThatGoesAwayReleasesItsTimer) {
  HWND other = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(Start(other, qd::kTimerDoubleClick, qd::kDoubleClickWindowMs), 0);
  // The id matches the running timer but the window does not, so the call has to leave the timer
  // alone.
  WithInstance([&](qd::CEditorInstance* instance) {
    (void)qd::StopEditTimer(window_, instance, qd::kTimerDoubleClick);
  });
  EXPECT_EQ(qd::EditTimerWindow(), other) << "another window cannot stop it";
  DestroyWindow(other);
  // Destroying the owner has to free the shared timer; otherwise every later start in the process
  // would be refused.
  EXPECT_EQ(qd::RunningEditTimer(), 0u);
  // An answer of 200, the interval itself, would mean a refusal.
  EXPECT_NE(Start(window_, qd::kTimerDragDelay, 200), 200) << "the other windows start timers again";
  EXPECT_EQ(qd::RunningEditTimer(), qd::kTimerDragDelay);
}

}  // namespace
