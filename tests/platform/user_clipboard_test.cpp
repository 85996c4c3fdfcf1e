// The in-process clipboard and registered formats.
#include "tests/platform/user_test_window.h"

#include <cstring>

#include "qdwin/gdi.h"

namespace qdtest {
namespace {

// Drives the clipboard through the public calls and checks what a reader or a closing owner then
// sees. Tests open the clipboard, empty it to take ownership, place blocks or null promises, close
// it, and reopen it to read. Promised formats are filled in through the recorder's WM_RENDERFORMAT
// handler, or dropped when the owner window dies. Clipboard contents outlast a single open and
// close, so teardown resets them before the base class cleans up.
class Clipboard : public UserTest {
 protected:
  void TearDown() override {
    QdTestResetClipboard();
    UserTest::TearDown();
  }
  static HGLOBAL Text(const char16_t* text) {
    // Counts the terminator, which readers rely on to find the end: "x" takes (1 + 1) * 2 = 4
    // bytes.
    size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    return block;
  }
};

TEST_F(Clipboard, RegisteredFormatsAreStableAndIgnoreCase) {
  UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"rich text format"), rtf);
  EXPECT_EQ(GlobalFindAtomW(u"Rich Text Format"), rtf) << "formats share the atom table";
  EXPECT_NE(RegisterClipboardFormatW(u"HTML Format"), rtf);
  WCHAR name[32];
  // The returned length leaves out the terminator; the name has 16 characters.
  EXPECT_EQ(GetClipboardFormatNameW(rtf, name, 32), 16);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
}

TEST_F(Clipboard, SetGetEnumerateAndEmpty) {
  HWND owner = TopLevel();
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, Text(u"x")), nullptr) << "closed";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(owner));
  // Emptying is what makes the window that opened the clipboard its owner; opening alone does not.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), owner);
  UINT custom = RegisterClipboardFormatW(u"QD32 Format");
  SetClipboardData(custom, Text(u"native"));
  SetClipboardData(CF_UNICODETEXT, Text(u"hello"));
  SetClipboardData(custom, Text(u"replaced"));  // replaces (and frees) the first block
  // Formats come back in the order they were first placed, so replacing the custom block keeps it
  // ahead of the text. Zero starts the walk and also ends it.
  EXPECT_EQ(EnumClipboardFormats(0), custom);
  EXPECT_EQ(EnumClipboardFormats(custom), static_cast<UINT>(CF_UNICODETEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), 0u);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(custom);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), u"replaced");
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_FALSE(CloseClipboard());
}

TEST_F(Clipboard, DelayedRenderingAsksTheOwner) {
  HWND owner = TopLevel();
  UINT format = RegisterClipboardFormatW(u"HTML Format");
  // The handler runs inside the reader's GetClipboardData, while the reader has the clipboard
  // open, so it sets the data without opening it again.
  Rec().handlers[WM_RENDERFORMAT] = [&](HWND, UINT, WPARAM w, LPARAM) {
    SetClipboardData(static_cast<UINT>(w), Text(u"rendered"));
    return 0;
  };
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // Null is the handle passed in, so here it marks a promise and not a failure.
  EXPECT_EQ(SetClipboardData(format, nullptr), nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(format));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(format);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), u"rendered");
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(Rec().Of(WM_RENDERFORMAT).size(), 1u);
}

TEST_F(Clipboard, OwnerDestructionRendersAllOrDropsPromises) {
  HWND owner = TopLevel();
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, nullptr);
  CloseClipboard();
  DestroyWindow(owner);
  // No handler answers the message, so the promise stays unfilled and the format must vanish with
  // its owner.
  EXPECT_EQ(Rec().Of(WM_RENDERALLFORMATS).size(), 1u);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(Clipboard, ChildOwnerRendersWhenItsParentGoes) {
  HWND top = TopLevel();
  HWND owner = Child(top, 1, 0, 0, 50, 20);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, nullptr);
  CloseClipboard();
  // Only the parent is destroyed directly; the child has to be asked as it goes down with it.
  DestroyWindow(top);
  EXPECT_EQ(Rec().Of(WM_RENDERALLFORMATS).size(), 1u);
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(Clipboard, GdiFormatsAreFreedAsGdiObjects) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  ASSERT_TRUE(bitmap);
  // From here the clipboard owns the bitmap, so the test must not delete it.
  EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);
  EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the clipboard deleted the bitmap";
}

}  // namespace
}  // namespace qdtest
