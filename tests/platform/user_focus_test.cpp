// Focus, activation and capture.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Focus = UserTest;

// SetFocus returns the previous focus window, and each message names the other party in wparam:
// the loser learns who gains the focus, the winner who lost it.
TEST_F(Focus, KillFocusThenSetFocusWithTheOtherWindow) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 20, 0, 10, 10);
  SetFocus(a);
  ClearLog();
  HWND focus_during_kill = nullptr;
  // Runs inside SetFocus(b). The focus has already moved when WM_KILLFOCUS arrives, so GetFocus
  // gives b here, not a or null.
  Rec().handlers[WM_KILLFOCUS] = [&](HWND, UINT, WPARAM, LPARAM) {
    focus_during_kill = GetFocus();
    return 0;
  };
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  std::vector<Received> events;
  for (const Received& r : Rec().log) {
    if (r.message == WM_KILLFOCUS || r.message == WM_SETFOCUS) events.push_back(r);
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].hwnd, a);
  EXPECT_EQ(events[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(events[0].wparam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(events[1].hwnd, b);
  EXPECT_EQ(events[1].wparam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(focus_during_kill, b);
}

// Focusing a child activates its top-level window. The old window hears WA_INACTIVE before the new
// one hears WA_ACTIVE.
TEST_F(Focus, FocusActivatesTheTopLevelWindow) {
  HWND first = TopLevel();
  HWND second = TopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
  HWND child = Child(second, 1, 0, 0, 10, 10);
  SetFocus(first);
  ClearLog();
  SetFocus(child);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), child);
  auto activates = Rec().Of(WM_ACTIVATE);
  ASSERT_EQ(activates.size(), 2u);
  EXPECT_EQ(activates[0].hwnd, first);
  EXPECT_EQ(LOWORD(activates[0].wparam), WA_INACTIVE);
  EXPECT_EQ(activates[1].hwnd, second);
  EXPECT_EQ(LOWORD(activates[1].wparam), WA_ACTIVE);
}

TEST_F(Focus, DestroyingTheFocusedChildMovesFocusToItsParent) {
  HWND top = TopLevel();
  HWND child = Child(top, 1, 0, 0, 10, 10);
  SetFocus(child);
  ClearLog();
  DestroyWindow(child);
  EXPECT_EQ(GetFocus(), top);
  // The focus moves on before WM_DESTROY, while the child still exists. WM_SETFOCUS goes to the
  // parent, so the log is not narrowed to one window.
  auto order = Rec().MessagesOf(nullptr, {WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY});
  EXPECT_EQ(order, (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY}));
}

TEST_F(Focus, DisablingTheFocusWindowDropsFocus) {
  HWND top = TopLevel();
  HWND child = Child(top, 1, 0, 0, 10, 10);
  SetFocus(child);
  // EnableWindow returns whether the window was disabled before: FALSE here, TRUE for the second
  // call. Unlike destruction, disabling leaves no window with the focus.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
}

TEST_F(Focus, CaptureChangesAreAnnounced) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 20, 0, 10, 10);
  EXPECT_EQ(SetCapture(a), nullptr);
  ClearLog();
  // The window losing the capture gets the message, with the new holder in lparam.
  EXPECT_EQ(SetCapture(b), a);
  auto changed = Rec().Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, a);
  EXPECT_EQ(changed[0].lparam, reinterpret_cast<LPARAM>(b));
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), nullptr);
  // The log was not cleared, so this counts a's message and one more from destroying b while it
  // held the capture.
  EXPECT_EQ(Rec().Of(WM_CAPTURECHANGED).size(), 2u);
}

}  // namespace
}  // namespace qdtest
