// Creation and destruction of windows: message order, refusal, children, re-entrancy.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Lifetime = UserTest;

// Checks which messages a window gets while it is created and destroyed, in what order, and what
// happens when a handler or hook interferes. This list is the filter for the creation tests; it
// includes the destroy messages so that their absence is checked too. Handlers refuse creation by
// their answer, or call DestroyWindow while a destruction is already running. Handles of dead
// windows are still used afterwards, but only to look up log entries or to check that they are no
// longer accepted.
const std::vector<UINT> kCreationMessages = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                             WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};

TEST_F(Lifetime, TopLevelCreationFollowsTheWindowsOrder) {
  HWND hwnd = TopLevel(10, 20, 300, 200, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(hwnd);
  // WM_SHOWWINDOW passes the filter but must be missing, because the style lacks WS_VISIBLE.
  EXPECT_EQ(Rec().MessagesOf(hwnd, kCreationMessages),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  RECT client;
  GetClientRect(hwnd, &client);
  auto size = Rec().Of(WM_SIZE);
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(size[0].wparam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(size[0].lparam, MAKELPARAM(client.right, client.bottom));
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // WM_MOVE carries the screen position of the client area, which is found here with
  // ClientToScreen; the window position 10, 20 would leave out the frame.
  EXPECT_EQ(Rec().Of(WM_MOVE)[0].lparam, MAKELPARAM(origin.x, origin.y));
}

TEST_F(Lifetime, ChildCreationHasNoMinMaxAndNotifiesTheParent) {
  HWND parent = TopLevel();
  ClearLog();
  int params = 42;
  LPARAM seen_params = 0;
  Rec().handlers[WM_CREATE] = [&](HWND, UINT, WPARAM, LPARAM lp) {
    seen_params = reinterpret_cast<LPARAM>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    return 0;
  };
  // Created directly because the Child helper has no argument for the creation parameter.
  HWND child = CreateWindowExW(0, kTestClass, u"name", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, parent,
                               reinterpret_cast<HMENU>(7), nullptr, &params);
  created_.push_back(child);
  ASSERT_TRUE(child);
  EXPECT_EQ(seen_params, reinterpret_cast<LPARAM>(&params));
  // Unlike the top-level case there is no WM_GETMINMAXINFO, and WS_VISIBLE adds WM_SHOWWINDOW at
  // the end.
  EXPECT_EQ(Rec().MessagesOf(child, kCreationMessages),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  auto notify = Rec().Of(WM_PARENTNOTIFY);
  ASSERT_EQ(notify.size(), 1u);
  EXPECT_EQ(notify[0].hwnd, parent);
  // The low word names the event and the high word holds the child's id, 7.
  EXPECT_EQ(notify[0].wparam, MAKEWPARAM(WM_CREATE, 7));
  EXPECT_EQ(notify[0].lparam, reinterpret_cast<LPARAM>(child));
  // For a child, WM_MOVE gives the position within the parent's client area, so it matches the 5,
  // 6 passed in.
  EXPECT_EQ(Rec().Of(WM_MOVE).back().lparam, MAKELPARAM(5, 6));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(child, text, 16), 4);
  EXPECT_EQ(std::u16string(text), u"name");
}

TEST_F(Lifetime, NoParentNotifyStyleIsHonoured) {
  HWND parent = TopLevel();
  ClearLog();
  HWND child = Child(parent, 1, 0, 0, 10, 10, WS_CHILD, kTestClass, WS_EX_NOPARENTNOTIFY);
  ASSERT_TRUE(child);
  // Destroying a child normally notifies the parent as well, so the empty log covers both events.
  DestroyWindow(child);
  EXPECT_TRUE(Rec().Of(WM_PARENTNOTIFY).empty());
}

TEST_F(Lifetime, CreateAnsweringMinusOneDestroysTheWindow) {
  UINT before = QdTestCountWindows();
  HWND seen = nullptr;
  Rec().handlers[WM_CREATE] = [&](HWND hwnd, UINT, WPARAM, LPARAM) {
    seen = hwnd;
    // -1 from WM_CREATE refuses the window after it has been set up, so it still goes through
    // WM_DESTROY and WM_NCDESTROY. WM_SIZE must not appear, as it would follow a successful
    // WM_CREATE.
    return -1;
  };
  EXPECT_EQ(TopLevel(), nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(QdTestCountWindows(), before);
  auto order = Rec().MessagesOf(seen, {WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SIZE});
  EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Lifetime, NcCreateFalseRefusesWithoutDestroyMessage) {
  HWND seen = nullptr;
  Rec().handlers[WM_NCCREATE] = [&](HWND hwnd, UINT, WPARAM, LPARAM) {
    seen = hwnd;
    // Refusing this early skips WM_CREATE, so WM_DESTROY is skipped as well and only WM_NCDESTROY
    // follows.
    return FALSE;
  };
  EXPECT_EQ(TopLevel(), nullptr);
  EXPECT_EQ(Rec().MessagesOf(seen, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_NCCREATE, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(seen));
}

TEST_F(Lifetime, DestructionOrderWithChildren) {
  HWND parent = TopLevel();
  HWND a = Child(parent, 1, 0, 0, 10, 10);
  HWND a1 = Child(a, 11, 0, 0, 5, 5);
  HWND b = Child(parent, 2, 20, 0, 10, 10);
  ClearLog();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  // MessagesOf returns bare numbers, so the pairs are built from the log to show the order across
  // windows.
  for (const Received& r : Rec().log) {
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.hwnd, r.message);
  }
  // WM_DESTROY goes from the top down, each window before its children, and WM_NCDESTROY from the
  // bottom up. So a1 finishes before a, and the parent comes first in one round and last in the
  // other.
  std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {a, WM_DESTROY}, {a1, WM_DESTROY}, {b, WM_DESTROY},
      {a1, WM_NCDESTROY},   {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND hwnd : {parent, a, a1, b}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Lifetime, ChildrenAreStillWindowsDuringTheParentsDestroy) {
  HWND parent = TopLevel();
  HWND child = Child(parent, 1, 0, 0, 10, 10);
  bool child_alive_in_destroy = false, child_gone_in_ncdestroy = false;
  Rec().handlers[WM_DESTROY] = [&](HWND hwnd, UINT, WPARAM, LPARAM) {
    // The child must not only exist but also still be linked below its parent, so that a handler
    // can walk the children.
    if (hwnd == parent) child_alive_in_destroy = IsWindow(child) && GetWindow(parent, GW_CHILD) == child;
    return 0;
  };
  Rec().handlers[WM_NCDESTROY] = [&](HWND hwnd, UINT m, WPARAM w, LPARAM l) {
    // By its own last message the parent has lost its children while its handle is still valid.
    if (hwnd == parent) child_gone_in_ncdestroy = !IsWindow(child) && IsWindow(parent);
    return DefWindowProcW(hwnd, m, w, l);
  };
  DestroyWindow(parent);
  EXPECT_TRUE(child_alive_in_destroy);
  EXPECT_TRUE(child_gone_in_ncdestroy);
}

TEST_F(Lifetime, DestroyFromInsideItsOwnHandlerIsSafe) {
  HWND hwnd = TopLevel();
  HWND child = Child(hwnd, 1, 0, 0, 10, 10);
  Rec().handlers[WM_USER] = [&](HWND self, UINT, WPARAM, LPARAM) {
    DestroyWindow(self);
    EXPECT_FALSE(IsWindow(self));
    // A message to the dead handle answers 0 and must not reach the procedure, as the empty log
    // for it confirms at the end.
    EXPECT_EQ(SendMessageW(self, WM_USER + 1, 0, 0), 0);
    // The handler goes on after its window is gone, and its answer must still reach the sender.
    return 5;
  };
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 5);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(Rec().Of(WM_USER + 1).empty());
}

TEST_F(Lifetime, DestroyWindowWithinWmDestroyIsNotRepeated) {
  HWND hwnd = TopLevel();
  Rec().handlers[WM_DESTROY] = [&](HWND self, UINT, WPARAM, LPARAM) {
    // The nested call reports success but must not start a second round, so each destroy message
    // is counted once.
    EXPECT_TRUE(DestroyWindow(self));
    return 0;
  };
  DestroyWindow(hwnd);
  EXPECT_EQ(Rec().Of(WM_DESTROY).size(), 1u);
  EXPECT_EQ(Rec().Of(WM_NCDESTROY).size(), 1u);
}

TEST_F(Lifetime, ParentDestroyingItsChildInWmDestroy) {
  HWND parent = TopLevel();
  HWND child = Child(parent, 1, 0, 0, 10, 10);
  Rec().handlers[WM_DESTROY] = [&](HWND self, UINT, WPARAM, LPARAM) {
    // The child uses the same handler, so the comparison limits the nested call to the parent's
    // turn.
    if (self == parent) DestroyWindow(child);
    return 0;
  };
  DestroyWindow(parent);
  // The child dies before the parent's own destruction reaches its children, so it must get each
  // message once and not twice.
  EXPECT_EQ(Rec().MessagesOf(child, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Lifetime, OwnedWindowsGoFirst) {
  HWND owner = TopLevel();
  // With WS_POPUP the parent argument names an owner, not a parent in the child sense.
  HWND owned = CreateWindowExW(0, kTestClass, u"popup", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owned);
  created_.push_back(owned);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);
  ClearLog();
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
  auto destroys = Rec().Of(WM_DESTROY);
  ASSERT_EQ(destroys.size(), 2u);
  // The owned window gets WM_DESTROY before its owner, the reverse of a child, whose parent gets
  // it first.
  EXPECT_EQ(destroys[0].hwnd, owned);
}

TEST_F(Lifetime, IsWindowIsSafeForAnyValue) {
  int local = 0;
  // Mixes null, small numbers, a live stack address and very large values: IsWindow must reject
  // each one without relying on it being a readable pointer.
  for (uintptr_t value : {uintptr_t{0}, uintptr_t{1}, uintptr_t{0xFFFF}, reinterpret_cast<uintptr_t>(&local),
                          uintptr_t{0xFFFF800000000001ull}, ~uintptr_t{0}}) {
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(value))) << value;
  }
  HWND hwnd = TopLevel();
  EXPECT_TRUE(IsWindow(hwnd));
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
  HWND again = TopLevel();
  EXPECT_NE(again, hwnd) << "a stale handle must never name a new window";
}

TEST_F(Lifetime, ChildWithoutParentIsRefused) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, kTestClass, u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Lifetime, CbtHookCanRefuseCreation) {
  // Static because the hook procedure is a plain function pointer and cannot capture, and reset in
  // case the test runs again.
  static int calls = 0;
  calls = 0;
  HHOOK hook = SetWindowsHookExW(WH_CBT, [](int code, WPARAM, LPARAM) -> LRESULT {
    if (code == HCBT_CREATEWND) ++calls;
    // A nonzero answer to HCBT_CREATEWND refuses the window; other hook codes get 0 and go ahead.
    return code == HCBT_CREATEWND ? 1 : 0;
  }, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  EXPECT_EQ(TopLevel(), nullptr);
  // TearDown does not remove hooks. Left in place, this one would refuse the windows of later
  // tests on the same thread.
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(calls, 1);
  // The hook is asked before the first creation message, so the window procedure never hears of
  // the refused window.
  EXPECT_TRUE(Rec().Of(WM_NCCREATE).empty());
}

}  // namespace
}  // namespace qdtest
