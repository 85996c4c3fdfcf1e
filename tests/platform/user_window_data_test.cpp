// Window data: extra bytes with bounds, the GWL_ fields, subclassing, control ids.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using WindowData = UserTest;

// Exercises the data kept with a window: extra bytes, standard fields, the window procedure and
// the text. Values are written through one call and read back through another, often of a
// different width, and the log shows which messages a change sends. Where zero is also a valid
// answer, the last error tells failure from success, so it is cleared before the calls that must
// fail.
TEST_F(WindowData, ExtraBytesAreZeroReadableAndBounded) {
  HWND hwnd = TopLevel();  // 16 extra bytes
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, 8, 0x1122334455667788), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0x1122334455667788);
  // The low half of a 64-bit value lies at the lower offset, so the 32-bit reads give 0x55667788
  // at 8 and 0x11223344 at 12.
  EXPECT_EQ(GetWindowLongW(hwnd, 8), static_cast<LONG>(0x55667788));
  EXPECT_EQ(GetWindowLongW(hwnd, 12), 0x11223344);
  EXPECT_EQ(SetWindowLongW(hwnd, 12, 7), 0x11223344);
  struct Case {
    int index;
    bool pointer;
  };
  // A value must fit entirely within the 16 bytes. The last valid offset is 8 for a pointer and 12
  // for a LONG: a pointer at 9 would end at 17, and so would a LONG at 13. The huge index checks
  // that the bounds test also holds far outside.
  for (Case c : {Case{9, true}, Case{16, true}, Case{13, false}, Case{16, false}, Case{1 << 30, true}}) {
    SetLastError(0);
    LONG_PTR value = c.pointer ? GetWindowLongPtrW(hwnd, c.index) : GetWindowLongW(hwnd, c.index);
    EXPECT_EQ(value, 0) << c.index;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << c.index;
    SetLastError(0);
    EXPECT_EQ(c.pointer ? SetWindowLongPtrW(hwnd, c.index, 1) : SetWindowLongW(hwnd, c.index, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << c.index;
  }
  // The high half is the 7 written at offset 12 and the low half is unchanged, which also shows
  // that the refused writes touched nothing.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0x0000000755667788);
}

TEST_F(WindowData, InvalidWindowAnswersZero) {
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(0x1234), GWL_STYLE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowData, FieldsAndStyleChangeMessages) {
  HWND parent = TopLevel();
  HWND child = Child(parent, 77, 0, 0, 10, 10);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 77);
  EXPECT_EQ(GetDlgCtrlID(child), 77);
  EXPECT_EQ(GetDlgItem(parent, 77), child);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
  EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 99), 0);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 99);
  EXPECT_EQ(GetWindowLongW(child, GWLP_WNDPROC), 0) << "no pointer fields through the 32-bit call";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  ClearLog();
  Rec().handlers[WM_STYLECHANGING] = [](HWND, UINT, WPARAM, LPARAM lp) {
    // The message comes before the style is stored, so the bit added here ends up in the window's
    // style although the caller never passed it.
    reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_TABSTOP;  // the handler may edit it
    return 0;
  };
  LONG old = GetWindowLongW(child, GWL_STYLE);
  // The answer is the style from before the call, without the bit that the handler adds.
  EXPECT_EQ(SetWindowLongW(child, GWL_STYLE, old | WS_BORDER), old);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)), static_cast<DWORD>(old) | WS_BORDER | WS_TABSTOP);
  EXPECT_EQ(Rec().MessagesOf(child, {WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  // GWL_STYLE is negative, so it is widened with its sign before it is compared as an unsigned
  // wparam.
  EXPECT_EQ(Rec().Of(WM_STYLECHANGED)[0].wparam, static_cast<WPARAM>(static_cast<INT_PTR>(GWL_STYLE)));
}

// Forwards to RecordingProc so that logging and handlers keep working, and adds 1000 to the answer
// for WM_USER so that a caller can tell whether the message came this way.
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) return 1000 + CallWindowProcW(RecordingProc, hwnd, message, wparam, lparam);
  return CallWindowProcW(RecordingProc, hwnd, message, wparam, lparam);
}

TEST_F(WindowData, SubclassingThroughTheWindowProcedure) {
  HWND hwnd = TopLevel();
  Rec().handlers[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) { return 1; };
  LONG_PTR old = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
  EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(RecordingProc));
  // The handler answers 1 and the subclass adds 1000. Once the old procedure is restored, the same
  // message gives a plain 1.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 1001);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, old);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 1);
}

TEST_F(WindowData, TextGoesThroughMessages) {
  HWND hwnd = TopLevel();
  ClearLog();
  EXPECT_TRUE(SetWindowTextW(hwnd, u"Hello world"));
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 11);
  WCHAR buffer[6];
  // Room for 6 means five characters plus the terminator, so the text is cut after Hello.
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"Hello");
  // MessagesOf keeps the order of the log, not that of the filter, so this also checks the order
  // of the three calls.
  EXPECT_EQ(Rec().MessagesOf(hwnd, {WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH}),
            (std::vector<UINT>{WM_SETTEXT, WM_GETTEXTLENGTH, WM_GETTEXT}));
  // The null parent searches the top-level windows, and the title matches regardless of case.
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, kTestClass, u"hello WORLD"), hwnd);
}

}  // namespace
}  // namespace qdtest
