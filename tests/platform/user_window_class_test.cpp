// Window classes: registration, lookup by name or atom, global classes, unregistration.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Classes = UserTest;

// Checks the memory layout of shared structures and the rules for finding, duplicating, scoping
// and removing window classes. The recording class registered by the fixture serves the lookup and
// duplicate tests. Tests that register further classes must destroy the windows of those classes
// first and then unregister them, because a leftover class would make the same registration fail
// on a repeated run.
TEST_F(Classes, RecordsHaveTheWindowsLayout) {
  EXPECT_EQ(sizeof(WNDCLASSEXW), 80u);
  EXPECT_EQ(offsetof(WNDCLASSEXW, lpszClassName), 64u);
  EXPECT_EQ(sizeof(CREATESTRUCTW), 80u);
  EXPECT_EQ(offsetof(CREATESTRUCTW, lpszName), 56u);
  EXPECT_EQ(offsetof(CREATESTRUCTW, dwExStyle), 72u);
  EXPECT_EQ(sizeof(MSG), 48u);
  EXPECT_EQ(offsetof(MSG, time), 32u);
  // Two 8-byte members put code at 16; its 4 bytes end at 20, and alignment rounds the size up to
  // 24.
  EXPECT_EQ(sizeof(NMHDR), 24u);
  EXPECT_EQ(offsetof(NMHDR, code), 16u);
  EXPECT_EQ(sizeof(WINDOWPOS), 40u);
  EXPECT_EQ(sizeof(NCCALCSIZE_PARAMS), 56u);
  EXPECT_EQ(sizeof(PAINTSTRUCT), 72u);
  // An 8-byte device context and a 4-byte flag come first, so the rectangle starts at 12.
  EXPECT_EQ(offsetof(PAINTSTRUCT, rcPaint), 12u);
}

TEST_F(Classes, NamesIgnoreCaseAndAtomsWork) {
  WNDCLASSEXW info{sizeof(WNDCLASSEXW)};
  // The successful answer is the class atom rather than a plain TRUE, which is why it can be kept
  // and used to create a window.
  ATOM atom = static_cast<ATOM>(GetClassInfoExW(nullptr, u"qdtestrecording", &info));
  ASSERT_NE(atom, 0);
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  EXPECT_EQ(info.cbWndExtra, 16);
  HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  // Created without TopLevel, so it has to be added by hand for TearDown to destroy it.
  created_.push_back(hwnd);
  WCHAR name[64];
  EXPECT_EQ(GetClassNameW(hwnd, name, 64), 15);
  EXPECT_EQ(std::u16string(name), u"QdTestRecording");
  // A buffer of 4 holds three characters and the terminator; the result counts only the
  // characters.
  EXPECT_EQ(GetClassNameW(hwnd, name, 4), 3);
  EXPECT_EQ(std::u16string(name), u"QdT");
}

TEST_F(Classes, RegisteringTwiceFails) {
  WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
  wc.lpfnWndProc = DefWindowProcW;
  // Differs from the fixture's class only in case, so it counts as the same name.
  wc.lpszClassName = u"QDTESTRECORDING";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.cbSize = 48;
  // A new name makes sure that the second refusal comes from the wrong cbSize and not from a
  // duplicate.
  wc.lpszClassName = u"Other";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Classes, UnregisterIsRefusedWhileWindowsExist) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"QdTestBusy";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"QdTestBusy", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  EXPECT_FALSE(UnregisterClassW(u"QdTestBusy", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  // Succeeds only now that the window is gone, and in another case than it was registered with.
  // The repeated call then finds no class.
  EXPECT_TRUE(UnregisterClassW(u"qdtestbusy", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"QdTestBusy", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(Classes, LocalClassesBelongToTheirModuleAndGlobalOnesToAll) {
  auto module = reinterpret_cast<HINSTANCE>(&base_windows_);  // any value names a module here
  WNDCLASSEXW wc{sizeof(WNDCLASSEXW)};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = module;
  wc.lpszClassName = u"QdTestLocal";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // The record is reused with a new style and name, so hInstance still names the same module and
  // only CS_GLOBALCLASS makes the difference.
  wc.style = CS_GLOBALCLASS;
  wc.lpszClassName = u"QdTestGlobal";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // The same class name works on the next line, where the owning module is passed.
  EXPECT_EQ(CreateWindowExW(0, u"QdTestLocal", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  HWND local = CreateWindowExW(0, u"QdTestLocal", u"", 0, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
  HWND global = CreateWindowExW(0, u"QdTestGlobal", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(local);
  EXPECT_TRUE(global);
  DestroyWindow(local);
  DestroyWindow(global);
  EXPECT_FALSE(UnregisterClassW(u"QdTestGlobal", nullptr)) << "only the registering module unregisters";
  EXPECT_TRUE(UnregisterClassW(u"QdTestGlobal", module));
  EXPECT_TRUE(UnregisterClassW(u"QdTestLocal", module));
}

}  // namespace
}  // namespace qdtest
