// Injected keyboard and mouse input: the messages and the key state it leaves.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Input = UserTest;

// Joins the recorded WM_CHAR messages of all windows in order of arrival, from the last ClearLog
// on. Characters typed with Alt arrive as WM_SYSCHAR and so do not appear here.
std::u16string Typed() {
  std::u16string text;
  for (const Received& r : Recorder::Get().Of(WM_CHAR)) text.push_back(static_cast<char16_t>(r.wparam));
  return text;
}

TEST_F(Input, KeysGoToTheFocusWindowAndTranslateThroughTheUsLayout) {
  HWND top = TopLevel();
  HWND edit = Child(top, 1, 0, 0, 50, 20);
  SetFocus(edit);
  // Pumping and then clearing removes the messages left by creating and focusing the windows. The
  // loop below demands that each logged message belongs to edit, so one left over for top would
  // fail it.
  QdTestPump();
  ClearLog();
  // A letter's virtual key code is its capital in ASCII, whatever the Shift state. 'H' without
  // Shift therefore types "h", while 'I' and '1' under Shift give "I" and "!".
  QdTestKeyPress('H');
  QdTestKeyDown(VK_SHIFT, 0);
  QdTestKeyPress('I');
  QdTestKeyPress('1');
  QdTestKeyUp(VK_SHIFT, 0);
  QdTestKeyPress(VK_OEM_PERIOD);
  QdTestKeyPress(VK_RETURN);
  QdTestPump();
  EXPECT_EQ(Typed(), u"hI!.\r");
  for (const Received& r : Rec().log) EXPECT_EQ(r.hwnd, edit);
  auto downs = Rec().Of(WM_KEYDOWN);
  ASSERT_FALSE(downs.empty());
  EXPECT_EQ(downs[0].wparam, static_cast<WPARAM>('H'));
  // Bits 16 to 23 of a key message's lparam hold the scan code.
  EXPECT_EQ((downs[0].lparam >> 16) & 0xFF, 0x23) << "US scan code of H";
  auto ups = Rec().Of(WM_KEYUP);
  ASSERT_FALSE(ups.empty());
  // Bit 31 is the transition bit, set when a key is being released.
  EXPECT_TRUE(ups[0].lparam & (LPARAM{1} << 31));
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(Input, ControlAndAltChangeTheMessages) {
  HWND top = TopLevel();
  SetFocus(top);
  QdTestPump();
  ClearLog();
  QdTestKeyDown(VK_CONTROL, 0);
  // The asynchronous state changes as soon as the key is injected, and the plain VK_CONTROL also
  // marks the left key. GetKeyState follows once the pump has taken the key message from the
  // queue.
  EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(GetAsyncKeyState(VK_LCONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000) << "the message state follows the queue";
  QdTestPump();
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  QdTestKeyPress('C');
  QdTestKeyUp(VK_CONTROL, 0);
  QdTestKeyDown(VK_MENU, 0);
  QdTestKeyPress('F');
  QdTestKeyUp(VK_MENU, 0);
  QdTestPump();
  // Ctrl+C types control character 3, as C is the third letter. The F pressed under Alt is missing
  // here because it arrives as WM_SYSCHAR.
  EXPECT_EQ(Typed(), std::u16string(1, char16_t{3}));
  auto sys = Rec().Of(WM_SYSKEYDOWN);
  // The two are the press of Alt itself and then F, hence index 1 for F below.
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[1].wparam, static_cast<WPARAM>('F'));
  EXPECT_TRUE(sys[1].lparam & (1 << 29)) << "context code: Alt is down";
  auto syschar = Rec().Of(WM_SYSCHAR);
  ASSERT_EQ(syschar.size(), 1u);
  EXPECT_EQ(syschar[0].wparam, static_cast<WPARAM>('f'));
  // F is released while Alt is still down, and the release of Alt counts as a system key too.
  EXPECT_EQ(Rec().Of(WM_SYSKEYUP).size(), 2u);
}

TEST_F(Input, CapsLockToggles) {
  HWND top = TopLevel();
  SetFocus(top);
  QdTestKeyPress(VK_CAPITAL);
  QdTestPump();
  // The low bit is the toggle state and stays set after the key is released; the high bit would
  // mean that the key is down.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  QdTestKeyPress('A');
  QdTestKeyPress(VK_CAPITAL);
  QdTestKeyPress('A');
  QdTestPump();
  // The first A falls between the two Caps Lock presses and is a capital; the second press turns
  // the toggle off, so the next A is small.
  EXPECT_EQ(Typed(), u"Aa");
}

TEST_F(Input, MouseMessagesUseClientCoordinatesAndFlags) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 100, 50, 100, 100);
  QdTestPump();
  ClearLog();
  QdTestMouseMove(120, 70);
  QdTestMouseButtonDown(VK_LBUTTON, 120, 70);
  QdTestMouseButtonUp(VK_LBUTTON, 121, 71);
  QdTestPump();
  // The move, the press and the release bring one WM_SETCURSOR apiece. These come first because
  // they are sent during injection, while the mouse messages wait in the queue for the pump.
  EXPECT_EQ(Rec().MessagesOf(child, {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto down = Rec().Of(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  // The child starts at (100, 50), so the press at (120, 70) becomes (20, 20) in its client area.
  EXPECT_EQ(down[0].lparam, MAKELPARAM(20, 20));
  EXPECT_EQ(down[0].wparam, static_cast<WPARAM>(MK_LBUTTON));
  // The flags describe the state after the event, so the released button is no longer among them.
  EXPECT_EQ(Rec().Of(WM_LBUTTONUP)[0].wparam, 0u);
  POINT cursor;
  GetCursorPos(&cursor);
  // No move to 121 was injected: the button release carries its own position and takes the cursor
  // there.
  EXPECT_EQ(cursor.x, 121);
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);  // CS_DBLCLKS
  QdTestPump();
  auto click = [](int x, int y) {
    QdTestMouseButtonDown(VK_LBUTTON, x, y);
    QdTestMouseButtonUp(VK_LBUTTON, x, y);
  };
  ClearLog();
  click(10, 10);
  // 400 ms lies within the 500 ms limit, and a shift of (1, 2) is near enough, so the next click
  // completes a double click.
  QdTestAdvanceTime(400);
  click(11, 12);
  click(10, 10);  // a third click starts again
  // One millisecond past the limit, so the next click counts as a first click although it hits the
  // same point.
  QdTestAdvanceTime(501);
  click(10, 10);
  click(20, 10);  // too far
  QdTestPump();
  // The five clicks map one to one: first, double, a new start after the double, too late, and 10
  // pixels too far away.
  EXPECT_EQ(Rec().MessagesOf(top, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(Input, CaptureTakesMouseMessagesFromOutside) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 0, 0, 50, 50);
  QdTestPump();
  SetCapture(child);
  ClearLog();
  // The point lies outside the 50 by 50 child, so without the capture the move would go to top.
  QdTestMouseMove(300, 200);
  QdTestPump();
  auto moves = Rec().Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, child);
  // Coordinates stay relative to the capturing window and are not clipped to its size. Both
  // windows start at the origin, so the screen point is unchanged.
  EXPECT_EQ(moves[0].lparam, MAKELPARAM(300, 200));
  ReleaseCapture();
}

TEST_F(Input, WheelGoesToThePointAndDefaultsToTheParent) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 0, 0, 50, 50);
  QdTestPump();
  ClearLog();
  QdTestMouseWheel(-WHEEL_DELTA, 10, 10);
  QdTestPump();
  auto wheels = Rec().Of(WM_MOUSEWHEEL);
  // One notch is logged twice: the child under the point gets it first, and its default handling
  // hands it on to the parent.
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0].hwnd, child);
  EXPECT_EQ(wheels[1].hwnd, top) << "DefWindowProcW passes it to the parent";
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wparam), -WHEEL_DELTA);
}

TEST_F(Input, NonClientClicksCarryTheHitCode) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  QdTestPump();
  ClearLog();
  // The window is 400 wide and a vertical scroll bar takes 17 pixels at its right edge, so x = 390
  // falls on the bar and not in the client area.
  QdTestMouseButtonDown(VK_LBUTTON, 390, 100);
  QdTestMouseButtonUp(VK_LBUTTON, 390, 100);
  QdTestPump();
  auto down = Rec().Of(WM_NCLBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hwnd, top);
  EXPECT_EQ(down[0].wparam, static_cast<WPARAM>(HTVSCROLL));
  // Non-client messages carry screen coordinates, unlike the client messages in the tests above.
  EXPECT_EQ(down[0].lparam, MAKELPARAM(390, 100));
}

TEST_F(Input, KeyboardLayoutIsSettable) {
  EXPECT_EQ(GetKeyboardLayout(0), reinterpret_cast<HKL>(0x04090409));
  QdTestSetKeyboardLayout(reinterpret_cast<HKL>(0x04070407));
  EXPECT_EQ(GetKeyboardLayout(0), reinterpret_cast<HKL>(0x04070407));
  HKL layouts[4];
  // The result is the number of layouts written, not the room for four: the US layout and the one
  // just set.
  EXPECT_EQ(GetKeyboardLayoutList(4, layouts), 2);
  // Activation returns the layout that was active before, not the new one.
  EXPECT_EQ(ActivateKeyboardLayout(reinterpret_cast<HKL>(0x04090409), 0), reinterpret_cast<HKL>(0x04070407));
  EXPECT_EQ(GetKeyboardLayout(0), reinterpret_cast<HKL>(0x04090409));
}

}  // namespace
}  // namespace qdtest
