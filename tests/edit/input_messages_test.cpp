// The input handler's routing: caret keys as command codes, the right button's notice and
// context menu, and the dispatch gates in front of typing.
#include <gtest/gtest.h>

#include <vector>

#include "edit/input_caret_commands.h"
#include "typing_fixture.h"

namespace {

// The first test checks the mapping from keys to command codes as a plain function, without a
// window. The others send messages to a live editor and judge the routing by the answer, the count
// of notices to the host and the document. Where a mode is needed, they set its option bit
// directly in the instance before sending input.
TEST(CaretCommandForKeyTest, KeysAndModifierClasses) {
  struct Case {
    UINT key;
    uint16_t modifiers;
    bool scrolls;
    int command;
  };
  constexpr uint16_t S = QDMOD_SHIFT, C = QDMOD_CTRL, A = QDMOD_ALT;
  // Command 0 means the key is no caret command. Shift adds 14 to the arrow commands: right goes
  // from 1 to 15, and with Ctrl from 9 to 23. Alt changes nothing, so Alt with right is still 1.
  // The page keys depend on scrolls: without it VK_NEXT gives 0.
  const Case cases[] = {
      {VK_RIGHT, 0, true, 1},   {VK_RIGHT, S, true, 15},  {VK_RIGHT, C, true, 9},    {VK_RIGHT, C | S, true, 23},
      {VK_LEFT, 0, true, 2},    {VK_LEFT, C | S, true, 24}, {VK_DOWN, 0, true, 3},   {VK_DOWN, S, true, 17},
      {VK_DOWN, C, true, 0},    {VK_UP, C | S, true, 0},  {VK_HOME, C, true, 8},     {VK_END, C, true, 7},
      {VK_END, S, true, 20},    {VK_RIGHT, A, true, 1},   {VK_LEFT, A | S, true, 16}, {VK_PRIOR, 0, true, 45},
      {VK_PRIOR, C | S, true, 46}, {VK_NEXT, S, true, 48}, {VK_NEXT, 0, false, 0},  {VK_RETURN, 0, true, 0},
  };
  for (const Case& c : cases) {
    // The key is in the low word and the modifiers are in the high word.
    const WPARAM wparam = (static_cast<WPARAM>(c.modifiers) << 16) | c.key;
    EXPECT_EQ(c.command, qd::CaretCommandForKey(wparam, c.scrolls)) << "key " << c.key << " modifiers " << c.modifiers;
  }
}

using InputMessagesTest = qdtest::TypingTest;

TEST_F(InputMessagesTest, RightButtonDownTellsTheHost) {
  SetText(u"text");
  (void)Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(1, Notices(QDN_RBUTTONDOWN));
  SetFocus(nullptr);
  (void)Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(2, Notices(QDN_RBUTTONDOWN)) << "the click gives the window the focus first";
}

TEST_F(InputMessagesTest, TypedKeysAreRefusedWhileAnObjectIsSelected) {
  SetText(u"ab");
  PlaceCaret(1);
  // The bit stands in for a selected object, so none has to be inserted.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x8000; });
  EXPECT_EQ(0, Send(WM_CHAR, u'x', 0));
  EXPECT_EQ(u"ab", Document());
}

TEST_F(InputMessagesTest, InsertSymbolTypesOneCharacterWithoutOverwriting) {
  SetText(u"ab");
  // Turns overwriting on. With the caret before "a", a symbol that obeyed it would replace that
  // letter.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->style_options |= 0x4; });
  PlaceCaret(0);
  EXPECT_EQ(2, Send(QDM_INSERTSYMBOL, 0x2022, 0));
  EXPECT_EQ(u"\u2022ab", Document());
  // Overwriting is ignored for this one character but must still be on afterwards.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { EXPECT_NE(0u, instance->style_options & 0x4); });
  // In this case the answer is the dialog's window handle, not a typing result.
  auto* dialog = reinterpret_cast<HWND>(Send(QDM_INSERTSYMBOL, 0, 0));
  ASSERT_NE(dialog, nullptr) << "character 0 opens the symbol dialog";
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(0, Send(QDM_INSERTSYMBOL, 0, 0)) << "the open one only takes the focus";
  DestroyWindow(dialog);
}

// A right click on the selection keeps it for the menu (the click moves nothing: answer 0);
// on text outside it the click goes on to place the caret.
TEST_F(InputMessagesTest, RightClickOnTheSelectionLeavesIt) {
  SetText(u"selected text on the first line");
  // All 31 characters are selected, so the click at x = 12 falls inside.
  Select(31, 0);
  EXPECT_EQ(0, Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 8)));
  // With just the first two characters selected, x = 150 is well outside.
  Select(2, 0);
  EXPECT_NE(0, Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(150, 8)));
  // The host is told of both clicks, including the one that moved nothing.
  EXPECT_EQ(2, Notices(QDN_RBUTTONDOWN));
}

// The symbol takes the face given; what is typed after it has the text's font again.
TEST_F(InputMessagesTest, InsertSymbolInAFaceOfItsOwn) {
  SetText(u"ab");
  PlaceCaret(1);
  EXPECT_EQ(2, Send(QDM_INSERTSYMBOL, 0x2022, reinterpret_cast<LPARAM>(u"Liberation Mono")));
  EXPECT_EQ(2, Type(u"z"));
  // The positions checked below follow from this: "a" is 1, the symbol 2 and "z" 3.
  EXPECT_EQ(u"a\u2022zb", Document());
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    auto font_at = [&](int position) {
      for (uint16_t i = 1; i <= block->run_count(); ++i) {
        const qd::CharRun& run = block->Run(i);
        if (run.length > 0 && run.start <= position && position < run.start + run.length) return run.font_id;
      }
      // No run covers the position. The cast gives both returns the type of font_id, which the
      // lambda's deduced return type requires.
      return static_cast<int16_t>(-1);
    };
    EXPECT_NE(font_at(1), font_at(2)) << "the symbol has its own font";
    EXPECT_EQ(font_at(1), font_at(3)) << "the character typed after it has the text's";
  });
}

}  // namespace
