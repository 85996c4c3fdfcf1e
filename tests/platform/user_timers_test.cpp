// Timers driven by the manual clock.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Timers = UserTest;

// Checks timers against a clock that the tests move by hand, so the expected firings can be
// counted exactly. This helper lists the ids of the logged WM_TIMER messages in order of arrival.
// QdTestAdvanceTime delivers timers as they fall due, while QdTestAdvanceClock only moves the time
// and leaves delivery to the next pump.
std::vector<WPARAM> TimerIds() {
  std::vector<WPARAM> ids;
  for (const Received& r : Recorder::Get().Of(WM_TIMER)) ids.push_back(r.wparam);
  return ids;
}

TEST_F(Timers, FireInOrderAsTimePasses) {
  HWND hwnd = TopLevel();
  QdTestPump();
  ASSERT_EQ(SetTimer(hwnd, 1, 100, nullptr), 1u);
  ASSERT_EQ(SetTimer(hwnd, 2, 250, nullptr), 2u);
  QdTestAdvanceTime(99);
  EXPECT_TRUE(TimerIds().empty());
  QdTestAdvanceTime(1);
  EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{1}));
  QdTestAdvanceTime(200);  // at 200 and 300 for id 1, at 250 for id 2
  EXPECT_EQ(TimerIds(), (std::vector<WPARAM>{1, 1, 2, 1}));
}

TEST_F(Timers, SameIdReplacesAndKillStops) {
  HWND hwnd = TopLevel();
  QdTestPump();
  SetTimer(hwnd, 5, 100, nullptr);
  QdTestAdvanceTime(50);
  SetTimer(hwnd, 5, 100, nullptr);  // starts again from now
  // 110 ms after the first SetTimer but only 60 after the second, so a timer that kept its old due
  // time would show up here. The next 40 ms complete the new interval.
  QdTestAdvanceTime(60);
  EXPECT_TRUE(TimerIds().empty());
  QdTestAdvanceTime(40);
  EXPECT_EQ(TimerIds().size(), 1u);
  EXPECT_TRUE(KillTimer(hwnd, 5));
  EXPECT_FALSE(KillTimer(hwnd, 5));
  QdTestAdvanceTime(1000);
  EXPECT_EQ(TimerIds().size(), 1u);
}

TEST_F(Timers, DueTimerWaitsForTheQueueAndDoesNotPileUp) {
  HWND hwnd = TopLevel();
  QdTestPump();
  SetTimer(hwnd, 1, 10, nullptr);
  QdTestAdvanceClock(1000);  // a hundred intervals without a pump
  // Posted after the timer fell due, yet it must arrive first: WM_TIMER is produced only once the
  // posted messages are taken, and just once for all the missed intervals.
  PostMessageW(hwnd, WM_USER, 0, 0);
  QdTestPump();
  EXPECT_EQ(Rec().MessagesOf(hwnd, {WM_USER, WM_TIMER}), (std::vector<UINT>{WM_USER, WM_TIMER}));
  KillTimer(hwnd, 1);
}

TEST_F(Timers, ThreadTimerCallsItsProcedure) {
  // Static because a lambda used as a plain function pointer cannot capture locals. It is cleared
  // since it outlives a single run of the test.
  static std::vector<UINT_PTR> calls;
  calls.clear();
  UINT_PTR id = SetTimer(nullptr, 0, 30, [](HWND hwnd, UINT message, UINT_PTR timer, DWORD) {
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    calls.push_back(timer);
  });
  ASSERT_NE(id, 0u);
  // 95 ms covers the firings at 30, 60 and 90.
  QdTestAdvanceTime(95);
  EXPECT_EQ(calls, (std::vector<UINT_PTR>{id, id, id}));
  // The timer belongs to no window, so destroying windows in TearDown would not stop it.
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(Timers, DestroyedWindowsLoseTheirTimers) {
  HWND hwnd = TopLevel();
  SetTimer(hwnd, 1, 10, nullptr);
  DestroyWindow(hwnd);
  QdTestAdvanceTime(100);
  EXPECT_TRUE(TimerIds().empty());
}

}  // namespace
}  // namespace qdtest
