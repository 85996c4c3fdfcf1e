// The keyboard and the typing format: layouts loaded and activated by language, the typing
// format following a change of input language, the keyboard following the caret's text, the
// input method's windows at the caret, and input of nested windows offered to the top control.
#include <gtest/gtest.h>

#include <vector>

#include "typing_fixture.h"

namespace {

// These tests set keyboard layouts, input languages and carets, then read which language typed
// characters carry and which layout is active. Influence runs both ways: a changed layout alters
// the typing format, and a moved caret can switch the layout. Layouts are process-wide state, so
// the fixture resets them around each test. The last test puts its own window procedure in front
// of the parent's to record the input offered to it.
HKL Layout(ULONG_PTR value) { return reinterpret_cast<HKL>(value); }
// Layouts are compared as numbers because the low word is the language: 0x04070407 stands for
// language 0x0407.
ULONG_PTR Value(HKL layout) { return reinterpret_cast<ULONG_PTR>(layout); }

std::vector<ULONG_PTR> InstalledLayouts() {
  HKL list[16] = {};
  const int n = GetKeyboardLayoutList(16, list);
  std::vector<ULONG_PTR> values;
  for (int i = 0; i < n; ++i) values.push_back(Value(list[i]));
  return values;
}

class InputLanguageTest : public qdtest::TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    // Leaves the single layout 0x04090409 installed, which the expected lists and counts below
    // start from.
    QdTestResetKeyboardLayouts();
    QdTestImeReset();
  }
  void TearDown() override {
    QdTestResetKeyboardLayouts();
    QdTestImeReset();
    TypingTest::TearDown();
  }
  // The language of the run holding the 1-based position of the first block.
  uint16_t LanguageAt(int position) {
    // Stays 0 when no run covers the position.
    uint16_t language = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* b = instance->first_block;
      for (uint16_t k = 1; k <= b->run_count(); ++k) {
        const qd::CharRun& run = b->Run(k);
        // Half open, as run.start is 1-based: start 3 with length 2 covers characters 3 and 4.
        if (run.length > 0 && position >= run.start && position < run.start + run.length) language = run.language;
      }
    });
    return language;
  }
};

TEST_F(InputLanguageTest, SetKeyboardLanguageLoadsAMissingLayoutByName) {
  SetText(u"");
  EXPECT_EQ(1, Send(QDM_SETKEYBOARDLANGUAGE, 0x0407));
  EXPECT_EQ((std::vector<ULONG_PTR>{0x04090409, 0x04070407}), InstalledLayouts()) << "\"00000407\" was loaded";
  EXPECT_EQ(0x04070407u, Value(GetKeyboardLayout(0)));
  EXPECT_EQ(0x0407, Send(QDM_GETKEYBOARDLANGUAGE, 0));
  // Typed with the new layout active; its run shows whether the switch reached the typing format.
  Type(u"x");
  EXPECT_NE(0x0407, LanguageAt(1)) << "the change the control asked for does not change the typing format";
  EXPECT_EQ(1, Send(QDM_SETKEYBOARDLANGUAGE, 0x0409)) << "an installed layout is activated";
  // Still two: the second request found its layout in the list and loaded nothing.
  EXPECT_EQ(2u, InstalledLayouts().size());
}

TEST_F(InputLanguageTest, AFailingLoadAnswersZeroAndChangesNothing) {
  QdTestFailKeyboardLayoutLoads(TRUE);
  EXPECT_EQ(0, Send(QDM_SETKEYBOARDLANGUAGE, 0x040C));
  // Switched off before the checks, so that later loads work again.
  QdTestFailKeyboardLayoutLoads(FALSE);
  EXPECT_EQ(std::vector<ULONG_PTR>{0x04090409}, InstalledLayouts());
  EXPECT_EQ(0x0409, Send(QDM_GETKEYBOARDLANGUAGE, 0));
}

TEST_F(InputLanguageTest, AChangeOfInputLanguageChangesTheTypingFormat) {
  SetText(u"ab");
  PlaceCaret(2);
  // Loading alone does not activate the layout; the call after it does, and that is what sends the
  // message.
  HKL russian = LoadKeyboardLayoutW(u"00000419", 0);
  ASSERT_NE(nullptr, russian);
  ASSERT_NE(nullptr, ActivateKeyboardLayout(russian, 0));  // WM_INPUTLANGCHANGE to the focus, at once
  Type(u"xy");
  EXPECT_EQ(u"abxy", Document());
  // "xy" sits at 3 and 4 with the new language, while the text already there keeps its own.
  EXPECT_EQ(0x0419, LanguageAt(3));
  EXPECT_NE(0x0419, LanguageAt(1));
  ASSERT_NE(nullptr, ActivateKeyboardLayout(Layout(0x04090409), 0));
  Type(u"z");
  // "z" is character 5, typed after the switch back.
  EXPECT_EQ(0x0409, LanguageAt(5));
  EXPECT_EQ(1, Send(WM_INPUTLANGCHANGE, 0, 0x04090409)) << "answered 1 also when nothing changed";
  SetFocus(nullptr);
  EXPECT_EQ(1, Send(WM_INPUTLANGCHANGE, 204, 0x04190419));
  // An answer of 1 means this call changed the format. Had the message before it already done so,
  // the answer would be 0, as the next test shows for a repeated call.
  EXPECT_EQ(1, Send(QDM_SETINPUTLANGUAGE, 204, 0x0419)) << "a window without the focus ignored the change";
}

TEST_F(InputLanguageTest, SetInputLanguageAnswersWhetherTheTypingFormatChanged) {
  SetText(u"ab");
  PlaceCaret(2);
  EXPECT_EQ(1, Send(QDM_SETINPUTLANGUAGE, 204, 0x0419));
  // The same language again changes nothing, hence 0.
  EXPECT_EQ(0, Send(QDM_SETINPUTLANGUAGE, 204, 0x0419));
  EXPECT_EQ(1, Send(QDM_SETINPUTLANGUAGE, 0, 0x0409));
  // Typing follows the keyboard's character set, whatever the typing format was.
  EXPECT_EQ(1, Send(QDM_SETINPUTLANGUAGE, 204, 0x0419));
  Type(u"q");
  // The active layout is still 0x04090409, so "q" gets 0x0409 although the format was just set to
  // 0x0419.
  EXPECT_EQ(0x0409, LanguageAt(3));
}

TEST_F(InputLanguageTest, AnOpenedInputMethodBringsItsLanguage) {
  SetText(u"ab");
  PlaceCaret(2);
  QdTestSetKeyboardLayout(Layout(0xE0010411));  // an input method, activated without a notice
  HIMC context = ImmGetContext(editor_);
  // Since the layout came without a notice, opening the input method is what tells the editor to
  // take over language 0x0411, the low word of the layout.
  ASSERT_TRUE(ImmSetOpenStatus(context, TRUE));
  ImmReleaseContext(editor_, context);
  Type(u"k");
  EXPECT_EQ(0x0411, LanguageAt(3));
}

TEST_F(InputLanguageTest, TheKeyboardFollowsTheLanguageAtTheCaret) {
  SetText(u"ab");
  PlaceCaret(2);
  HKL russian = LoadKeyboardLayoutW(u"00000419", 0);
  ASSERT_NE(nullptr, ActivateKeyboardLayout(russian, 0));
  Type(u"cd");
  ASSERT_EQ(0x0419, LanguageAt(3));
  // Back to the first layout, so that a switch seen below can come just from the caret. The text
  // now holds "ab" in one language and "cd" in the other.
  ASSERT_NE(nullptr, ActivateKeyboardLayout(Layout(0x04090409), 0));
  PlaceCaret(3);
  // Offset 3 lies between "c" and "d", inside the text typed in 0x0419.
  EXPECT_EQ(0x04190419u, Value(GetKeyboardLayout(0)));
  PlaceCaret(1);
  EXPECT_EQ(0x04090409u, Value(GetKeyboardLayout(0)));
  // Removes the second layout while the text keeps its language, so the caret returns to 0x0419
  // text with nothing to switch to.
  QdTestResetKeyboardLayouts();
  PlaceCaret(3);
  EXPECT_EQ(0x04090409u, Value(GetKeyboardLayout(0))) << "with one layout installed nothing changes";
}

TEST_F(InputLanguageTest, TheInputMethodWindowsGoToTheCaret) {
  // Japanese text, so that the keyboard stays with the input method at the caret.
  SetText(u"");
  QdTestSetKeyboardLayout(Layout(0xE0010411));
  // The typing format must match the layout. Otherwise placing the caret in the typed text could
  // switch the keyboard away from the input method.
  ASSERT_EQ(1, Send(QDM_SETINPUTLANGUAGE, SHIFTJIS_CHARSET, 0x0411));
  Type(u"abc");
  PlaceCaret(2);
  // A precondition for the positions checked below: the input method is still active after the
  // caret moved.
  ASSERT_EQ(0xE0010411u, Value(GetKeyboardLayout(0)));
  QD_IME_STATE state{};
  ASSERT_TRUE(QdTestImeGetState(editor_, &state));
  QD_CARET_STATE caret{};
  ASSERT_TRUE(QdTestGetCaret(&caret));
  EXPECT_EQ(0u + CFS_POINT, state.composition_form.dwStyle);
  EXPECT_EQ(caret.x, state.composition_form.ptCurrentPos.x);
  EXPECT_EQ(caret.y, state.composition_form.ptCurrentPos.y);
  EXPECT_EQ(0u + CFS_CANDIDATEPOS, state.candidate_form.dwStyle);
  EXPECT_EQ(caret.x, state.candidate_form.ptCurrentPos.x);
  // One caret height lower than the composition window, so the candidate list opens beneath the
  // line and does not cover it.
  EXPECT_EQ(caret.y + caret.height, state.candidate_form.ptCurrentPos.y);
}

// The input of a nested window goes to its top control first, which may swallow it.
std::vector<PreviewInputRecord>& Previews() {
  // Lives for the whole process, so the test clears it before use.
  static std::vector<PreviewInputRecord> previews;
  return previews;
}
// The answer TopControl gives to an offered input: nonzero swallows it, 0 lets the editor handle
// it.
LRESULT g_swallow = 0;
WNDPROC g_top_proc = nullptr;
LRESULT CALLBACK TopControl(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_PREVIEWINPUT) {
    // The record is copied because the test reads it after the send that delivered it has
    // returned.
    Previews().push_back(*reinterpret_cast<const PreviewInputRecord*>(lparam));
    return g_swallow;
  }
  return CallWindowProcW(g_top_proc, window, message, wparam, lparam);
}

TEST_F(InputLanguageTest, InputOfANestedWindowIsOfferedToTheTopControl) {
  Previews().clear();
  // The former procedure is kept, both to pass on other messages and to restore it at the end.
  g_top_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TopControl)));
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { instance->top_control_window = parent_; });
  SetText(u"");
  g_swallow = 1;
  (void)Send(WM_CHAR, u'x', 0);
  EXPECT_EQ(u"", Document()) << "swallowed";
  g_swallow = 0;
  (void)Send(WM_CHAR, u'y', 0);
  EXPECT_EQ(u"y", Document());
  (void)Send(QDM_HOSTLBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));  // relayed: offered as WM_LBUTTONDOWN
  (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  // The editor stops offering input to the parent first, then the parent gets its procedure back.
  // Both happen before the ASSERT below, so a failure there leaves no hook installed.
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { instance->top_control_window = editor_; });
  SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_top_proc));
  // The swallowed "x", then "y", the press and the release; an input is recorded whether or not it
  // is swallowed.
  ASSERT_EQ(4u, Previews().size());
  // Copies of the packed fields, so that nothing binds to an unaligned member.
  const UINT first_message = Previews()[0].message;
  const WPARAM first_wparam = Previews()[0].wparam;
  const HWND first_window = Previews()[0].window;
  const UINT first_identity = Previews()[0].identity;
  EXPECT_EQ(0u + WM_CHAR, first_message);
  EXPECT_EQ(WPARAM{u'x'}, first_wparam);
  EXPECT_EQ(editor_, first_window);
  EXPECT_EQ(0u, first_identity);
  POINT point = {5, 6};
  // The editor received client coordinates of its own window, so the expected point is the same
  // spot seen from the parent.
  MapWindowPoints(editor_, parent_, &point, 1);
  const UINT press = Previews()[2].message;
  const LPARAM press_point = Previews()[2].lparam;
  EXPECT_EQ(0u + WM_LBUTTONDOWN, press);
  EXPECT_EQ(MAKELPARAM(point.x, point.y), press_point) << "the point in the top control's client area";
  const UINT release = Previews()[3].message;
  EXPECT_EQ(0u + WM_LBUTTONUP, release);
}

}  // namespace
