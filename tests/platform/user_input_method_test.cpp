// The scripted input method (sizes, a buffer too small, the messages it sends), keyboard
// layout changes with their character set, and the dialog keys of IsDialogMessageW.
#include "qdwin/imm.h"
#include "qdwin/test_imm.h"
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

class InputMethod : public UserTest {
 protected:
  // The layout test ends with keyboard layout loads still set to fail and does not switch that
  // back itself, so it relies on these resets to keep its state from reaching a later test.
  void TearDown() override {
    QdTestImeReset();
    QdTestResetKeyboardLayouts();
    UserTest::TearDown();
  }
};

TEST_F(InputMethod, CompositionStringsAnswerTheirSizeFirst) {
  HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(QdTestImeStartComposition(top));
  const BYTE attributes[3] = {ATTR_INPUT, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED};
  ClearLog();
  // The attributes hold one byte per character of "abc", and the final 2 is the cursor position
  // that GCS_CURSORPOS gives back below.
  ASSERT_TRUE(QdTestImeSetComposition(top, u"abc", attributes, 2));
  const auto updates = Rec().Of(WM_IME_COMPOSITION);
  ASSERT_EQ(1u, updates.size());
  EXPECT_EQ(LPARAM{GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS}, updates[0].lparam);
  HIMC context = ImmGetContext(top);
  // Sizes are in bytes, not characters: three WCHARs of two bytes make 6. A null buffer of length
  // 0 asks for the size alone.
  EXPECT_EQ(6, ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0));
  WCHAR small[2] = {};
  // The buffer has 4 bytes and the string needs 6. The result is still 6, so a caller cannot tell
  // from it whether the text was copied.
  EXPECT_EQ(6, ImmGetCompositionStringW(context, GCS_COMPSTR, small, sizeof small));
  EXPECT_EQ(0, small[0]) << "nothing copied into a buffer too small";
  WCHAR text[3] = {};
  EXPECT_EQ(6, ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof text));
  EXPECT_EQ(u'c', text[2]);
  BYTE read[3] = {};
  EXPECT_EQ(3, ImmGetCompositionStringW(context, GCS_COMPATTR, read, sizeof read));
  EXPECT_EQ(ATTR_TARGET_CONVERTED, read[2]);
  // For the cursor the return value is the position itself, not a byte count.
  EXPECT_EQ(2, ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0));
  EXPECT_EQ(0, ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0));
  EXPECT_EQ(IMM_ERROR_GENERAL, ImmGetCompositionStringW(nullptr, GCS_COMPSTR, nullptr, 0));
  ClearLog();
  // Completing moves the open composition into the result string: GCS_RESULTSTR goes from 0 bytes
  // before this call to 6 after it.
  EXPECT_TRUE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
  EXPECT_EQ((std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}),
            Rec().MessagesOf(top, {WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(6, ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0)) << "the composition became the result";
  EXPECT_FALSE(ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0)) << "no composition is open";
  EXPECT_TRUE(ImmReleaseContext(top, context));
}

TEST_F(InputMethod, OnlyLayoutsOfTheInputMethodRangeAreInputMethods) {
  // Both handles have the low word 0x0411, so the language does not decide; the high word starting
  // with 0xE does.
  EXPECT_TRUE(ImmIsIME(reinterpret_cast<HKL>(0xE0010411)));
  EXPECT_FALSE(ImmIsIME(reinterpret_cast<HKL>(0x04110411)));
}

TEST_F(InputMethod, ActivatingALayoutTellsTheFocusItsCharacterSet) {
  HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE);
  // WM_INPUTLANGCHANGE goes to the focus window, so the focus has to be set before the layout is
  // activated.
  SetFocus(top);
  HKL russian = LoadKeyboardLayoutW(u"00000419", 0);
  ClearLog();
  ASSERT_NE(nullptr, ActivateKeyboardLayout(russian, 0));
  const auto changes = Rec().Of(WM_INPUTLANGCHANGE);
  ASSERT_EQ(1u, changes.size());
  EXPECT_EQ(WPARAM{204}, changes[0].wparam) << "RUSSIAN_CHARSET";
  EXPECT_EQ(reinterpret_cast<LPARAM>(russian), changes[0].lparam);
  // The name below is well formed, so its null result comes from this switch.
  QdTestFailKeyboardLayoutLoads(TRUE);
  EXPECT_EQ(nullptr, LoadKeyboardLayoutW(u"0000040c", 0));
}

TEST_F(InputMethod, DialogKeysOnlyForTheDialogsOwnWindows) {
  HWND dialog = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND first = Child(dialog, 1, 0, 0, 50, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  HWND hidden = Child(dialog, 2, 0, 30, 50, 20, WS_CHILD | WS_TABSTOP);
  HWND last = Child(dialog, 3, 0, 60, 50, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  HWND elsewhere = TopLevel(600, 50, 100, 100, WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(first, GetNextDlgTabItem(dialog, nullptr, FALSE));
  EXPECT_EQ(last, GetNextDlgTabItem(dialog, nullptr, TRUE));
  // The control after first lacks WS_VISIBLE and is passed over, which leads to last; from last
  // the search wraps round to first.
  EXPECT_EQ(last, GetNextDlgTabItem(dialog, first, FALSE)) << "an invisible control is no stop";
  EXPECT_EQ(first, GetNextDlgTabItem(dialog, last, FALSE));
  (void)hidden;
  // This Tab is addressed to another top-level window. FALSE tells the message loop that the key
  // was not handled and is still to be dispatched.
  MSG foreign{elsewhere, WM_KEYDOWN, VK_TAB, 0, 0, {}, 0};
  EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
  SetFocus(first);
  MSG tab{first, WM_KEYDOWN, VK_TAB, 0, 0, {}, 0};
  EXPECT_TRUE(IsDialogMessageW(dialog, &tab));
  EXPECT_EQ(last, GetFocus());
}

}  // namespace
}  // namespace qdtest
