// String resources, message boxes, metrics and colours, cursors, monitors, absent exports.
#include "tests/platform/user_test_window.h"

#include <dlfcn.h>

#include "qdwin/controls.h"

namespace qdtest {
namespace {

using Misc = UserTest;

// Keeps the library with the string table loaded for the length of a test. A pointer that
// LoadStringW gives into the module is valid until TearDown frees it.
class Strings : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    module_ = LoadLibraryW(u"qdtest_strings.dll");
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    FreeLibrary(module_);
    UserTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(Strings, LoadsCopiesAndTruncates) {
  WCHAR buffer[32];
  // The result counts characters without the terminator, while the capacity includes it: room for
  // 6 below gives the five letters of "Hello".
  EXPECT_EQ(LoadStringW(module_, 7, buffer, 32), 12);
  EXPECT_EQ(std::u16string(buffer), u"Hello, world");
  EXPECT_EQ(LoadStringW(module_, 7, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"Hello");
  // An id above 32767 shows that ids are treated as unsigned 16-bit numbers.
  EXPECT_EQ(LoadStringW(module_, 40000, buffer, 32), 8);
  EXPECT_EQ(std::u16string(buffer), u"Last\tone");
  EXPECT_EQ(LoadStringW(module_, 105, buffer, 32), 16);
  EXPECT_EQ(std::u16string(buffer), u"Grüße aus Zürich");
  // String tables are stored in blocks of sixteen. Ids 0 and 2 share the block of 7 (0 to 15), and
  // 104 and 106 that of 105 (96 to 111), so these are empty places next to used ones; 65535 is the
  // largest id.
  for (UINT absent : {0u, 2u, 104u, 106u, 65535u}) {
    // The marker proves that the call writes an empty string and does not just leave the buffer
    // alone.
    buffer[0] = 'x';
    EXPECT_EQ(LoadStringW(module_, absent, buffer, 32), 0) << absent;
    EXPECT_EQ(buffer[0], 0) << absent;
  }
}

TEST_F(Strings, CapacityZeroGivesAReadOnlyPointer) {
  const WCHAR* text = nullptr;
  // With capacity 0 the buffer argument is taken as the address of a pointer, which is set to the
  // text inside the module. That text need not end in a zero, so the string below is built from
  // the returned length 5.
  EXPECT_EQ(LoadStringW(module_, 1, reinterpret_cast<LPWSTR>(&text), 0), 5);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::u16string(text, 5), u"First");
}

TEST_F(Strings, AModuleWithoutATableHasNoStrings) {
  HMODULE other = LoadLibraryW(u"qd34_xlx.dll");
  ASSERT_TRUE(other);
  WCHAR buffer[8] = u"x";
  EXPECT_EQ(LoadStringW(other, 1, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
  FreeLibrary(other);
}

TEST_F(Misc, MessageBoxesAreRecordedAndAnswered) {
  // The counts below are absolute, so boxes recorded by earlier tests have to be forgotten first.
  QdTestResetMessageBoxes();
  HWND owner = TopLevel();
  EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(QdTestMessageBoxCount(), 1u);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Text");
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxCaption()), u"Caption");
  EXPECT_EQ(QdTestLastMessageBoxStyle(), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(QdTestLastMessageBoxOwner(), owner);
  // With no answer set, a box returns its default button: Yes comes first here, and MB_DEFBUTTON3
  // selects the third button, Cancel, in the next call.
  EXPECT_EQ(MessageBoxW(nullptr, u"?", nullptr, MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"?", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  // A null caption is replaced by "Error", the system's default title.
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxCaption()), u"Error");
  QdTestSetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"?", u"", MB_YESNO), IDNO);
  // Passing 0 withdraws the fixed answer so that it does not carry over into other tests.
  QdTestSetMessageBoxAnswer(0);
  EXPECT_EQ(QdTestMessageBoxCount(), 4u);
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(QdTestBeepCount(), 1u);
  EXPECT_EQ(QdTestLastBeep(), static_cast<UINT>(MB_ICONEXCLAMATION));
}

TEST_F(Misc, MetricsAndColoursOfTheHeadlessDesktop) {
  struct Case {
    int index;
    int value;
  };
  // The last entry is an unknown index and gives 0, the same value as a real metric such as
  // SM_SWAPBUTTON, so 0 alone does not reveal a wrong index.
  for (Case c : {Case{SM_CXSCREEN, 1920}, Case{SM_CYSCREEN, 1080}, Case{SM_CXBORDER, 1}, Case{SM_CXVSCROLL, 17},
                 Case{SM_CYHSCROLL, 17}, Case{SM_CXEDGE, 2}, Case{SM_CXDOUBLECLK, 4}, Case{SM_CXDRAG, 4},
                 Case{SM_CYCAPTION, 23}, Case{SM_CXFRAME, 4}, Case{SM_CXDLGFRAME, 3}, Case{SM_CMONITORS, 1},
                 Case{SM_SWAPBUTTON, 0}, Case{SM_MOUSEWHEELPRESENT, 1}, Case{9999, 0}}) {
    EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  }
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
  // Colours are stored as 0x00BBGGRR: this one has blue 0xD7, green 0x78 and red 0.
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0xD77800u);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xF0F0F0u);
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), 0x6D6D6Du);
  UINT lines = 0;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  RECT work;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
  // The double-click test in the input tests steps the clock by 400 and 501 ms, on either side of
  // this limit.
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(Misc, SystemCursorsAreSharedHandles) {
  HCURSOR ibeam = LoadCursorW(nullptr, IDC_IBEAM);
  ASSERT_TRUE(ibeam);
  // Loading a system cursor again returns the same handle, so a caller can compare handles and
  // must not destroy them.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_IBEAM), ibeam);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), ibeam);
  EXPECT_EQ(QdTestCursorId(ibeam), 32513u);
  EXPECT_TRUE(LoadIconW(nullptr, IDI_APPLICATION));
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(ibeam)));
}

TEST_F(Misc, ClassCursorIsSetOverTheClientArea) {
  WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
  // With the default procedure as the class's own, the cursor can come only from the default
  // handling of WM_SETCURSOR.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = u"QdTestIBeam";
  ASSERT_TRUE(RegisterClassExW(&wc));
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE, u"QdTestIBeam");
  // Cleared first, so that the I-beam found below must have been set by the mouse move. No pump is
  // needed, as the cursor is set during injection.
  SetCursor(nullptr);
  QdTestMouseMove(10, 10);
  EXPECT_EQ(QdTestCursorId(GetCursor()), 32513u);
  // The class cannot be unregistered while a window of it exists, so the child goes first.
  DestroyWindow(child);
  EXPECT_TRUE(UnregisterClassW(u"QdTestIBeam", nullptr));
}

TEST_F(Misc, OneMonitorAndNoDpiForWindow) {
  HWND top = TopLevel();
  HMONITOR monitor = MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{sizeof info};
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  EXPECT_EQ(info.rcMonitor.right, 1920);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  // The per-monitor DPI functions are not found through the system library, as on systems
  // before them: callers fall back. qdwin's own GetDpiForWindow answers the desktop's 96.
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  // Passes if the library cannot be loaded as well as if it lacks the export; a caller falls back
  // in both cases.
  EXPECT_TRUE(!user32 || !GetProcAddress(user32, "GetDpiForWindow"));
  if (user32) FreeLibrary(user32);
  EXPECT_EQ(GetDpiForWindow(top), 96u);
  EXPECT_EQ(GetDpiForWindow(nullptr), 0u);
  for (const char* name : {"GetSystemMetricsForDpi", "SystemParametersInfoForDpi"}) {
    // This searches the symbols loaded into the process. The lookup of SendMessageW below must
    // succeed, which shows that a null here means absent and not a search that finds nothing.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
  EXPECT_NE(dlsym(RTLD_DEFAULT, "SendMessageW"), nullptr);
  EXPECT_TRUE(IsWindowUnicode(top));
  DWORD process = 0;
  // The return value is the thread id; the process id goes to the second argument.
  EXPECT_EQ(GetWindowThreadProcessId(top, &process), GetCurrentThreadId());
}

}  // namespace
}  // namespace qdtest
