// A released right button asks for the context menu; keys translated under a given key state;
// keyboard layouts loaded by name.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using KeyboardTranslation = UserTest;

TEST_F(KeyboardTranslation, RightButtonUpBecomesAContextMenuAtTheScreenPoint) {
  HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE);
  QdTestPump();
  ClearLog();
  // Sending bypasses the queue, so the default handling of the button release has produced the
  // context menu message by the time this returns. Its point is in screen coordinates: (100 + 20,
  // 50 + 30) = (120, 80).
  EXPECT_EQ(0, SendMessageW(top, WM_RBUTTONUP, 0, MAKELPARAM(20, 30)));
  const auto menus = Rec().Of(WM_CONTEXTMENU);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].wparam, reinterpret_cast<WPARAM>(top));
  EXPECT_EQ(menus[0].lparam, MAKELPARAM(120, 80));
}

TEST_F(KeyboardTranslation, ToUnicodeReadsTheGivenState) {
  // The array is indexed by virtual key code, and the high bit, 0x80, marks a key as down. All
  // zeros means that no key is held.
  BYTE state[256] = {};
  WCHAR out[4] = {};
  EXPECT_EQ(1, ToUnicode('A', 0, state, out, 4, 0));
  EXPECT_EQ(u'a', out[0]);
  state[VK_SHIFT] = 0x80;
  EXPECT_EQ(1, ToUnicode('A', 0, state, out, 4, 0));
  EXPECT_EQ(u'A', out[0]);
  state[VK_SHIFT] = 0;
  state[VK_CONTROL] = 0x80;
  EXPECT_EQ(1, ToUnicode('C', 0, state, out, 4, 0));
  EXPECT_EQ(3, out[0]);
  // A function key has no character, so the count is 0 where the letters gave 1.
  EXPECT_EQ(0, ToUnicode(VK_F5, 0, state, out, 4, 0));
  EXPECT_EQ(0, GetKeyState(VK_CONTROL) & 0x8000) << "the thread's own state is untouched";
}

TEST_F(KeyboardTranslation, LoadKeyboardLayoutInstallsTheNamedLanguage) {
  HKL german = LoadKeyboardLayoutW(u"00000407", 0);
  ASSERT_NE(german, nullptr);
  // The low word of a layout handle is its language identifier.
  EXPECT_EQ(0x0407u, reinterpret_cast<ULONG_PTR>(german) & 0xFFFF);
  HKL list[8] = {};
  const int count = GetKeyboardLayoutList(8, list);
  EXPECT_NE(std::find(list, list + count, german), list + count);
  // A layout name is eight hexadecimal digits: this one has four, and the next ends in a letter
  // that is no digit.
  EXPECT_EQ(nullptr, LoadKeyboardLayoutW(u"0407", 0));
  EXPECT_EQ(nullptr, LoadKeyboardLayoutW(u"0000040g", 0));
}

}  // namespace
}  // namespace qdtest
