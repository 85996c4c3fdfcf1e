// The dialog keyboard hook with a plain modeless dialog of three controls: Tab, Shift+Tab,
// Enter and Escape work there although the loop never calls IsDialogMessageW, keys typed
// ahead for other windows still arrive, and the hook goes once no dialog is left.
#include <gtest/gtest.h>

#include <vector>

#include "edit/dialog_keyboard_hook.h"
#include "typing_fixture.h"

namespace {

// Sends key presses through the message queue to a popup with child windows while the dialog hook
// is installed. One window procedure serves the popup, its children and a separate host window and
// records the key and command messages that reach it, so a test can tell a key the hook consumed
// from one that was dispatched. The dialog is registered before the hook is installed, and its
// registration is cleared before the hook is removed.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
};
// A window procedure gets no fixture pointer, so the record is static and outlives a test; SetUp
// has to empty it.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_COMMAND) Log().push_back({window, message, wparam});
  return DefWindowProcW(window, message, wparam, lparam);
}

class DialogKeyboardHookTest : public qdtest::TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    Log().clear();
    WNDCLASSEXW c = {};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = Recorder;
    c.lpszClassName = u"QdTestDialogPart";
    RegisterClassExW(&c);
    dialog_ = CreateWindowExW(0, u"QdTestDialogPart", u"find", WS_POPUP | WS_VISIBLE, 500, 100, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    const DWORD styles[3] = {WS_TABSTOP, 0, WS_TABSTOP};  // the middle control is no tab stop
    for (int i = 0; i < 4; ++i) {
      // The fourth control is a tab stop as well, so the tab order is 0, 2, 3 and back to 0.
      const DWORD style = i < 3 ? styles[i] : WS_TABSTOP;
      controls_[i] = CreateWindowExW(0, u"QdTestDialogPart", u"", WS_CHILD | WS_VISIBLE | style, 10, 10 + 20 * i, 80,
                                     16, dialog_, nullptr, nullptr, nullptr);
    }
    other_ = CreateWindowExW(0, u"QdTestDialogPart", u"host", WS_POPUP | WS_VISIBLE, 0, 500, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    qd::SetModelessDialog(qd::ModelessDialog::kFind, dialog_);
    qd::InstallDialogHook(editor_);
  }
  void TearDown() override {
    // This goes first because RemoveDialogHook leaves the hook in place while a registered dialog
    // is still open.
    qd::SetModelessDialog(qd::ModelessDialog::kFind, nullptr);
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    DestroyWindow(other_);
    qd::RemoveDialogHook();
    QdTestResetInput();
    TypingTest::TearDown();
    // UnregisterClassW fails while a window of the class exists, so the dialog, its children and
    // the host window are destroyed before this.
    UnregisterClassW(u"QdTestDialogPart", nullptr);
  }
  // A key of 0 counts the message whatever its wparam is.
  static int Count(HWND window, UINT message, WPARAM key = 0) {
    int n = 0;
    for (const Seen& s : Log()) n += s.window == window && s.message == message && (key == 0 || s.wparam == key);
    return n;
  }

  HWND dialog_ = nullptr;
  HWND controls_[4] = {};
  HWND other_ = nullptr;
};

TEST_F(DialogKeyboardHookTest, TabMovesBetweenTheDialogsControlsAndReachesNoWindow) {
  SetText(u"ab");
  SetFocus(controls_[0]);
  QdTestKeyPress(VK_TAB);
  QdTestPump();
  EXPECT_EQ(controls_[2], GetFocus()) << "the control without WS_TABSTOP is skipped";
  QdTestKeyPress(VK_TAB);
  QdTestPump();
  EXPECT_EQ(controls_[3], GetFocus());
  QdTestKeyPress(VK_TAB);
  QdTestPump();
  EXPECT_EQ(controls_[0], GetFocus()) << "round again";
  QdTestKeyDown(VK_SHIFT, 0);
  QdTestKeyPress(VK_TAB);
  QdTestKeyUp(VK_SHIFT, 0);
  QdTestPump();
  EXPECT_EQ(controls_[3], GetFocus()) << "Shift+Tab goes back";
  for (HWND control : controls_) EXPECT_EQ(0, Count(control, WM_KEYDOWN, VK_TAB) + Count(control, WM_CHAR, '\t'));
  EXPECT_EQ(u"ab", Document()) << "no tab reached the editor";
}

TEST_F(DialogKeyboardHookTest, EnterAndEscapeAnswerForTheDialog) {
  SetFocus(controls_[0]);
  QdTestKeyPress(VK_RETURN);
  QdTestKeyPress(VK_ESCAPE);
  QdTestPump();
  std::vector<WPARAM> commands;
  for (const Seen& s : Log()) {
    if (s.window == dialog_ && s.message == WM_COMMAND) commands.push_back(s.wparam);
  }
  // The whole wparam is compared, so the notification code in its high word has to be 0 too, and
  // the order must be that of the key presses.
  EXPECT_EQ((std::vector<WPARAM>{IDOK, IDCANCEL}), commands);
}

TEST_F(DialogKeyboardHookTest, KeysTypedAheadForOtherWindowsStillArrive) {
  SetFocus(controls_[0]);
  QdTestKeyPress(VK_TAB);  // waits in the queue for the dialog
  // A posted message names its window, so these three have their targets fixed whatever control
  // gets the focus from the Tab ahead of them.
  ASSERT_TRUE(PostMessageW(other_, WM_KEYDOWN, 'B', 0));
  ASSERT_TRUE(PostMessageW(editor_, WM_KEYDOWN, VK_END, 0));
  ASSERT_TRUE(PostMessageW(controls_[2], WM_KEYDOWN, 'C', 0));
  QdTestPump();
  EXPECT_EQ(controls_[2], GetFocus());
  EXPECT_EQ(1, Count(other_, WM_KEYDOWN));
  EXPECT_EQ(1, Count(controls_[2], WM_KEYDOWN)) << "a key the dialog leaves to its control";
}

TEST_F(DialogKeyboardHookTest, APeekThatLeavesTheKeyDoesNothing) {
  SetFocus(controls_[0]);
  QdTestKeyPress(VK_TAB);
  MSG msg;
  // PM_NOREMOVE leaves the Tab in the queue for the pump below. If the hook acted on the peek as
  // well, the key would count twice and the focus would end on controls_[3] instead of
  // controls_[2].
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(0u + WM_KEYDOWN, msg.message);
  EXPECT_EQ(controls_[0], GetFocus());
  QdTestPump();
  EXPECT_EQ(controls_[2], GetFocus());
}

TEST_F(DialogKeyboardHookTest, TheHookGoesWithTheLastDialog) {
  EXPECT_TRUE(qd::IsDialogHookInstalled());
  qd::InstallDialogHook(editor_);
  qd::RemoveDialogHook();
  EXPECT_TRUE(qd::IsDialogHookInstalled()) << "the dialog is still open";
  // Destroying the window is enough for the dialog to count as closed; the test makes no
  // SetModelessDialog call to clear its slot before the hook is removed.
  DestroyWindow(dialog_);
  qd::RemoveDialogHook();
  EXPECT_FALSE(qd::IsDialogHookInstalled());
  SetFocus(other_);
  QdTestKeyPress(VK_TAB);
  QdTestPump();
  EXPECT_EQ(1, Count(other_, WM_KEYDOWN)) << "without the hook the key goes where it was sent";
}

}  // namespace
