// Messages: sending (re-entrant), posting and the queue order, filters, WM_QUIT, hooks.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Messages = UserTest;

TEST_F(Messages, SendIsADirectReentrantCall) {
  HWND hwnd = TopLevel();
  int depth = 0, deepest = 0;
  // Calls itself through SendMessageW with w going 4, 3, 2, 1, 0, which makes five nested calls.
  // Each adds 1 to the inner answer, so both the result and the greatest depth are 5. The locals
  // are captured by reference, so the handler must not run after the test has returned.
  Rec().handlers[WM_USER] = [&](HWND self, UINT, WPARAM w, LPARAM) -> LRESULT {
    deepest = std::max(deepest, ++depth);
    LRESULT inner = w > 0 ? SendMessageW(self, WM_USER, w - 1, 0) : 0;
    --depth;
    return inner + 1;
  };
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 4, 0), 5);
  EXPECT_EQ(deepest, 5);
  EXPECT_FALSE(InSendMessage());
}

TEST_F(Messages, SendToADeadWindowAnswersZero) {
  HWND hwnd = TopLevel();
  // The handler would answer 9, so the 0 below shows that a destroyed window's procedure is not
  // reached.
  Rec().handlers[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) { return 9; };
  DestroyWindow(hwnd);
  // Cleared so that the error checked below must come from the send.
  SetLastError(0);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

TEST_F(Messages, PostedMessagesArriveInOrderThroughThePump) {
  HWND a = TopLevel();
  HWND b = TopLevel();
  QdTestPump();
  ClearLog();
  PostMessageW(a, WM_USER + 1, 1, 0);
  PostMessageW(b, WM_USER + 2, 2, 0);
  PostMessageW(a, WM_USER + 3, 3, 0);
  EXPECT_TRUE(Rec().log.empty()) << "posting does not call the procedure";
  // The pump returns how many messages it dispatched. Both windows share the thread's one queue,
  // so the order of posting holds across them.
  EXPECT_EQ(QdTestPump(), 3u);
  std::vector<UINT> order = Rec().MessagesOf(nullptr, {WM_USER + 1, WM_USER + 2, WM_USER + 3});
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(QdTestPump(), 0u);
}

TEST_F(Messages, PeekFiltersByWindowAndRange) {
  HWND a = TopLevel();
  HWND b = TopLevel();
  QdTestPump();
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(b, WM_USER + 2, 0, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 0, 0);
  MSG msg;
  // PM_NOREMOVE leaves the message queued, which is why the same filter finds it again further
  // down.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  // Equal limits select a single message number. A message posted to the thread belongs to no
  // window, hence the null hwnd.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, QuitComesAfterPostedMessages) {
  HWND hwnd = TopLevel();
  QdTestPump();
  // The quit is posted first but comes out last: it is held back until no posted message is left.
  // GetMessageW then returns FALSE, with the exit code 3 in wParam.
  PostQuitMessage(3);
  PostMessageW(hwnd, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Messages, DestroyedWindowsLoseTheirPostedMessages) {
  HWND hwnd = TopLevel();
  PostMessageW(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  MSG msg;
  // The range is limited to WM_USER so that other messages from creating or destroying the window
  // cannot affect the answer.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(Messages, GetMessageHookSeesAndMayChangeMessages) {
  // The lambda must convert to a plain function pointer and so cannot capture a local; a static
  // can be used without capture. Setting it to 0 separately keeps the count right if the test is
  // repeated in one process.
  static UINT seen = 0;
  seen = 0;
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* msg = reinterpret_cast<MSG*>(l);
    // For this hook wParam tells whether the message is being removed. Checking it keeps a peek
    // that leaves the message queued from being counted as well.
    if (msg->message == WM_USER && w == PM_REMOVE) {
      ++seen;
      msg->wParam = 77;
    }
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, 0);
  HWND hwnd = TopLevel();
  QdTestPump();
  PostMessageW(hwnd, WM_USER, 1, 0);
  QdTestPump();
  // The hook is removed before the checks, because a failing ASSERT returns from the test and
  // would leave it installed.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(seen, 1u);
  ASSERT_EQ(Rec().Of(WM_USER).size(), 1u);
  EXPECT_EQ(Rec().Of(WM_USER)[0].wparam, 77u);
}

TEST_F(Messages, KeyboardHookCanDiscardKeys) {
  // A nonzero answer discards the key, so the comparison yields 1 for X, and 0 lets Y through to
  // the window.
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, [](int, WPARAM vk, LPARAM) -> LRESULT { return vk == 'X'; },
                                 nullptr, GetCurrentThreadId());
  HWND hwnd = TopLevel();
  SetFocus(hwnd);
  QdTestPump();
  ClearLog();
  QdTestKeyPress('X');
  QdTestKeyPress('Y');
  QdTestPump();
  UnhookWindowsHookEx(hook);
  auto downs = Rec().Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].wparam, static_cast<WPARAM>('Y'));
}

TEST_F(Messages, SendNotifyOnTheSameThreadIsASend) {
  HWND hwnd = TopLevel();
  Rec().handlers[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) { return 1; };
  ClearLog();
  EXPECT_TRUE(SendNotifyMessageW(hwnd, WM_USER, 0, 0));
  // The message is in the log without a pump, so it was delivered directly and not queued.
  EXPECT_EQ(Rec().Of(WM_USER).size(), 1u);
}

}  // namespace
}  // namespace qdtest
