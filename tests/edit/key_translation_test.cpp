// Keyboard translation as a host's message loop delivers it: the shortcut table, the typed
// characters of Enter, minus and Space under their modifiers, and the typed-character buffer
// that hands a fast typist's characters on as one string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/key_translation.h"
#include "typing_fixture.h"

namespace {

// What reached the editor window before its own procedure: the messages a shortcut sends.
struct Recorded {
  UINT message;
  WPARAM wparam;
};
std::vector<Recorded>& Seen() {
  static std::vector<Recorded> seen;
  return seen;
}
WNDPROC g_editor_proc = nullptr;

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPY: case WM_PASTE: case WM_CUT: case WM_CLEAR: case QDM_UNDO: case QDM_REDO: case WM_CHAR:
    case WM_VSCROLL: case WM_CONTEXTMENU:
      Seen().push_back({message, wparam});
      break;
    default:
      break;
  }
  return CallWindowProcW(g_editor_proc, window, message, wparam, lparam);
}

class KeyTranslationTest : public qdtest::TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    Seen().clear();
    g_editor_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));
  }
  static void HoldModifiers(WPARAM modifiers) {
    BYTE keys[256] = {};
    if (modifiers & QDMOD_SHIFT) keys[VK_SHIFT] = 0x80;
    if (modifiers & QDMOD_CTRL) keys[VK_CONTROL] = 0x80;
    if (modifiers & QDMOD_ALT) keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
  }
  static std::vector<UINT> SentMessages() {
    std::vector<UINT> messages;
    for (const Recorded& r : Seen()) {
      if (r.message != WM_CHAR) messages.push_back(r.message);
    }
    return messages;
  }
  void Post(UINT message, WPARAM wparam) { ASSERT_TRUE(PostMessageW(editor_, message, wparam, 0)); }
  // Dispatches the queued messages as posted (the test posts the WM_CHARs itself).
  void DispatchQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
};

constexpr WPARAM S = QDMOD_SHIFT;
constexpr WPARAM C = QDMOD_CTRL;
constexpr WPARAM A = QDMOD_ALT;

// Each key-down with its modifiers sends one message, types one character (which ends up in
// the document), or does nothing at all.
TEST_F(KeyTranslationTest, ShortcutTableAndEnterClassification) {
  struct Case {
    bool key_down;  // else a WM_CHAR of `key`
    UINT key;
    WPARAM modifiers;
    UINT message;       // sent, 0 for none
    char16_t typed;     // in the document afterwards, 0 for none
  };
  const Case cases[] = {
      {true, 'C', C, WM_COPY, 0},           {true, 'C', C | A, WM_COPY, 0},
      {true, VK_INSERT, C, WM_COPY, 0},     {true, 'V', C, WM_PASTE, 0},
      {true, VK_INSERT, S, WM_PASTE, 0},    {true, 'X', C, WM_CUT, 0},
      {true, VK_DELETE, S, WM_CUT, 0},      {true, VK_DELETE, 0, WM_CLEAR, 0},
      {true, VK_DELETE, C, WM_CLEAR, 0},    {true, 'Z', C, QDM_UNDO, 0},
      {true, VK_BACK, A, QDM_UNDO, 0},      {true, VK_BACK, A | S, QDM_UNDO, 0},
      {true, 'Y', C, QDM_REDO, 0},          {true, 'Z', C | A, 0, 0},
      {true, 'Y', C | A, 0, 0},             {true, VK_INSERT, 0, 0, 0},
      {true, VK_TAB, C, 0, 9},              {true, VK_TAB, C | S, 0, 9},
      {true, VK_RETURN, C | S, 0, 14},      {true, VK_SUBTRACT, C, 0, 0x2013},
      {true, VK_SUBTRACT, C | A, 0, 0x2014}, {true, VK_OEM_MINUS, C, 0, 31},
      {true, VK_OEM_MINUS, C | S, 0, 0x2011}, {true, VK_SPACE, C | S, 0, 0x00A0},
      {false, 13, 0, 0, 10},                {false, 13, S, 0, 11},
      {false, 10, C, 0, 12},                {false, 45, 0, 0, 45},
      {false, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetText(u"");
    Seen().clear();
    qdtest::Log().events.clear();
    HoldModifiers(c.modifiers);
    (void)Send(c.key_down ? WM_KEYDOWN : WM_CHAR, c.key, 0);
    HoldModifiers(0);
    const std::vector<UINT> expected = c.message ? std::vector<UINT>{c.message} : std::vector<UINT>{};
    EXPECT_EQ(expected, SentMessages()) << "key " << c.key << " modifiers " << c.modifiers;
    EXPECT_EQ(c.typed ? std::u16string(1, c.typed) : std::u16string(), Document())
        << "key " << c.key << " modifiers " << c.modifiers;
  }
}

// A plain typing key (whose key messages may leave page placement for later) is only passed
// on: under every modifier state the test holds, its key-down and key-up send nothing and
// type nothing; the keys the table names are not plain.
TEST_F(KeyTranslationTest, PlainTypingKeysOnlyPassOn) {
  int plain = 0;
  for (const WPARAM modifiers : {WPARAM{0}, S, C, A, C | S}) {
    for (UINT key = 1; key < 255; ++key) {
      if (!qd::IsPlainTypingKey(key, static_cast<uint16_t>(modifiers))) continue;
      ++plain;
      SetText(u"");
      Seen().clear();
      HoldModifiers(modifiers);
      (void)Send(WM_KEYDOWN, key, 0);
      (void)Send(WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
      HoldModifiers(0);
      EXPECT_TRUE(SentMessages().empty()) << "key " << key << " modifiers " << modifiers;
      EXPECT_EQ(std::u16string(), Document()) << "key " << key << " modifiers " << modifiers;
    }
  }
  EXPECT_GT(plain, 2 * 60) << "letters, digits, space and punctuation, with and without Shift";
  struct NotPlain {
    UINT key;
    WPARAM modifiers;
  };
  for (const NotPlain& c : {NotPlain{'A', C}, NotPlain{'A', A}, NotPlain{VK_LEFT, 0}, NotPlain{VK_NEXT, S},
                            NotPlain{VK_RETURN, 0}, NotPlain{VK_DELETE, 0}, NotPlain{VK_INSERT, S},
                            NotPlain{VK_ESCAPE, 0}, NotPlain{VK_TAB, C}, NotPlain{VK_BACK, A},
                            NotPlain{VK_SPACE, C | S}, NotPlain{VK_F10, 0}, NotPlain{VK_APPS, 0},
                            NotPlain{VK_CONTROL, C}, NotPlain{VK_CAPITAL, 0}, NotPlain{VK_OEM_MINUS, C}}) {
    EXPECT_FALSE(qd::IsPlainTypingKey(c.key, static_cast<uint16_t>(c.modifiers)))
        << "key " << c.key << " modifiers " << c.modifiers;
  }
}

TEST_F(KeyTranslationTest, LockKeysTellTheHostAtOnce) {
  for (UINT key : {VK_CAPITAL, VK_NUMLOCK}) (void)Send(WM_KEYDOWN, key, 0);
  EXPECT_EQ(2, Notices(QDN_KEYSTATECHANGED));
}

TEST_F(KeyTranslationTest, KeysWithoutTheFocusAreDropped) {
  SetFocus(nullptr);
  EXPECT_EQ(0, Send(WM_KEYDOWN, VK_DELETE, 0));
  EXPECT_TRUE(SentMessages().empty());
}

TEST_F(KeyTranslationTest, PageDownScrollsAndPassesTheCaretPointOn) {
  SetText(u"text");
  (void)Send(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_EQ(std::vector<UINT>{WM_VSCROLL}, SentMessages());
  EXPECT_EQ(static_cast<WPARAM>(SB_PAGEDOWN), Seen()[0].wparam);
}

// With the key-downs queued ahead, the characters come as one string: one change, one notice.
TEST_F(KeyTranslationTest, QueuedKeysArriveAsOneString) {
  SetText(u"");
  qdtest::Log().events.clear();
  Post(WM_KEYDOWN, 'A');
  Post(WM_CHAR, u'a');
  Post(WM_KEYDOWN, 'B');
  Post(WM_CHAR, u'b');
  DispatchQueued();
  EXPECT_EQ(u"ab", Document());
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
  // Without a waiting key-down each character goes on by itself.
  (void)Send(WM_CHAR, u'c', 0);
  (void)Send(WM_CHAR, u'd', 0);
  EXPECT_EQ(u"abcd", Document());
  EXPECT_EQ(3, Notices(QDN_CONTENTCHANGED));
}

TEST_F(KeyTranslationTest, BackspaceTakesBackABufferedCharacterOrGoesOnAtOnce) {
  SetText(u"xy");
  PlaceCaret(2);
  Post(WM_KEYDOWN, 'A');
  Post(WM_CHAR, u'a');
  Post(WM_KEYDOWN, VK_BACK);
  Post(WM_CHAR, 8);
  Post(WM_KEYDOWN, VK_BACK);
  Post(WM_CHAR, 8);
  DispatchQueued();
  EXPECT_EQ(u"x", Document()) << "the first Backspace took back the buffered 'a', the second deleted 'y'";
}

// The host turned the next key into a command of its own (no WM_CHAR follows): the first
// message the host sends the window still sees every character typed.
TEST_F(KeyTranslationTest, AHostCommandAfterTypingSeesEveryCharacter) {
  SetText(u"");
  Post(WM_KEYDOWN, 'A');
  Post(WM_CHAR, u'a');
  Post(WM_KEYDOWN, 'S');
  MSG msg;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageW(&msg, editor_, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
  }
  ASSERT_TRUE(PeekMessageW(&msg, editor_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // the host's accelerator
  EXPECT_EQ(u"a", Text(editor_));
}

// A key that makes no character hands the buffered ones on at once.
TEST_F(KeyTranslationTest, AKeyWithoutACharacterFlushesTheBuffer) {
  SetText(u"");
  Post(WM_KEYDOWN, 'A');
  Post(WM_CHAR, u'a');
  Post(WM_KEYDOWN, VK_F5);
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageW(&msg, editor_, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(u"a", Document());
}

// Characters typed into one window never end up in another.
TEST_F(KeyTranslationTest, EachWindowKeepsItsOwnTypedCharacters) {
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  SetText(u"");
  Post(WM_KEYDOWN, 'A');
  Post(WM_CHAR, u'a');
  Post(WM_KEYDOWN, 'B');
  MSG msg;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageW(&msg, editor_, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
  }
  SetFocus(other);
  (void)SendMessageW(other, WM_CHAR, u'z', 0);
  EXPECT_EQ(u"z", DocumentOf(other));
  EXPECT_EQ(u"a", Text(editor_));
  DestroyWindow(other);
}

// Keys pressed as a user presses them, through the host's loop: letters, Shift, Enter,
// Backspace, Delete and Ctrl+Backspace.
TEST_F(KeyTranslationTest, PressedKeysTypeAndDelete) {
  SetText(u"");
  QdTestKeyDown(VK_SHIFT, 0);
  QdTestKeyPress('H');
  QdTestKeyUp(VK_SHIFT, 0);
  for (UINT key : {'E', 'L', 'L', 'O', 'X'}) QdTestKeyPress(key);
  QdTestKeyPress(VK_BACK);
  QdTestKeyPress(VK_RETURN);
  QdTestKeyPress('A');
  QdTestPump();
  EXPECT_EQ(u"Hello\na", Document());
  PlaceCaret(0);
  QdTestKeyPress(VK_DELETE);
  QdTestPump();
  EXPECT_EQ(u"ello\na", Document());
  QdTestKeyDown(VK_CONTROL, 0);  // Ctrl+Backspace takes the word before the caret
  PlaceCaret(4);
  QdTestKeyPress(VK_BACK);
  QdTestKeyUp(VK_CONTROL, 0);
  QdTestPump();
  EXPECT_EQ(u"\na", Document());
  QdTestResetInput();
}

TEST_F(KeyTranslationTest, KeyboardLanguageMessages) {
  EXPECT_EQ(0x0409, Send(QDM_GETKEYBOARDLANGUAGE, 0));
  EXPECT_EQ(1, Send(QDM_SETKEYBOARDLANGUAGE, 0x0407));
  EXPECT_EQ(0x0407, Send(QDM_GETKEYBOARDLANGUAGE, 0));
  EXPECT_EQ(1, Send(QDM_SETKEYBOARDLANGUAGE, 0x0409));
  EXPECT_EQ(0x0409, Send(QDM_GETKEYBOARDLANGUAGE, 0));
}

// A relayed key-down with Ctrl that makes one character sends it as WM_CHAR; a relayed
// character under Ctrl is dropped (the key-down made it already).
TEST_F(KeyTranslationTest, RelayedHostKeys) {
  SetText(u"");
  EXPECT_EQ(0, Send(QDM_HOSTCHAR, u'q', C));
  EXPECT_EQ(u"", Document());
  (void)Send(QDM_HOSTCHAR, u'q', 0);
  EXPECT_EQ(u"q", Document());
  (void)Send(QDM_HOSTKEYDOWN, 'C', C);
  EXPECT_EQ(std::vector<UINT>{WM_COPY}, SentMessages());
  Seen().clear();
  EXPECT_EQ(0, Send(QDM_HOSTCONTEXTMENU, 93, 0));  // the application key: a menu at the caret
  EXPECT_EQ(0, Send(QDM_HOSTCONTEXTMENU, 65, 0));
  ASSERT_EQ(std::vector<UINT>{WM_CONTEXTMENU}, SentMessages());
  EXPECT_EQ(reinterpret_cast<WPARAM>(editor_), Seen()[0].wparam);
}

}  // namespace
