// The host's checker as a host installs it: which phrases it is given with which language,
// the marks it answers, counting, finding, ignoring and removing them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Runs the proofing messages against a checker callback that reports each "bad" in the phrases it
// is handed. The callback is a plain function, so it records its calls in file-level variables
// that the fixture resets before each test. Tests set the text first and install second, since
// installing checks the text already there before the message returns. The marks are then read
// back through messages and compared with the recorded phrases.
struct Call {
  std::u16string text;
  WORD language;
};
std::vector<Call> calls;
// When set, Checker drops its real findings and answers one item whose end lies one past the
// phrase.
bool answer_outside = false;

// Marks every "bad" of the phrase.
HGLOBAL Checker(const WCHAR* text, HWND /*window*/, WORD language) {
  const std::u16string phrase(text);
  calls.push_back({phrase, language});
  std::vector<uint32_t> items;
  // Items are pairs of 1-based, inclusive positions. In "A bad day." the word is found at 2, which
  // gives 3 and 5.
  for (size_t at = phrase.find(u"bad"); at != std::u16string::npos; at = phrase.find(u"bad", at + 1)) {
    items.push_back(static_cast<uint32_t>(at + 1));
    items.push_back(static_cast<uint32_t>(at + 3));
  }
  // A phrase of 15 characters is answered with 1..16, so the start is valid and just the end is
  // out of range.
  if (answer_outside) items = {1, static_cast<uint32_t>(phrase.size() + 1)};
  const uint32_t count = static_cast<uint32_t>(items.size() / 2);
  // The answer is a 4-byte count followed by 16 bytes for each item, with start and end in the
  // first 8. GPTR zeroes the block, so the other 8 bytes of an item stay 0, and makes it fixed
  // memory, so the handle can be used as a pointer.
  HGLOBAL block = GlobalAlloc(GPTR, 4 + 16 * count);
  auto* bytes = static_cast<uint8_t*>(static_cast<void*>(block));
  std::memcpy(bytes, &count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(bytes + 4 + 16 * i, &items[2 * i], 4);
    std::memcpy(bytes + 8 + 16 * i, &items[2 * i + 1], 4);
  }
  return block;
}

class ProofingTest : public TypingTest {
 protected:
  void SetUp() override {
    TypingTest::SetUp();
    (void)Send(QDM_SETHOSTMODE, 0, 0);  // the checker is called with the top control window
    calls.clear();
    answer_outside = false;
  }
  LRESULT Install() { return Send(QDM_SETCHECKCALLBACK, 1, reinterpret_cast<LPARAM>(&Checker)); }
  // Gives the start and end of mark n, counted from 1. The buffer starts zeroed, so {0, 0} comes
  // back if the message writes nothing.
  std::pair<DWORD, DWORD> Mark(WPARAM n) {
    DWORD range[2] = {};
    (void)Send(QDM_GETMARK, n, reinterpret_cast<LPARAM>(range));
    return {range[0], range[1]};
  }
};

TEST_F(ProofingTest, PhrasesGoToTheCheckerWithTheirLanguage) {
  SetText(u"A bad day. x. Good bad words here.");
  Select(14, 18);  // "Good"
  // The language has to be set before Install, because installing is what sends the phrases out.
  ASSERT_EQ(2, Send(QDM_SETTEXTLANGUAGE, 0x0407, 0));
  ASSERT_EQ(1, Install());
  std::vector<std::u16string> texts;
  for (const Call& c : calls) texts.push_back(c.text);
  EXPECT_EQ((std::vector<std::u16string>{u"A bad day. x. ", u"Good", u" bad words here."}), texts)
      << "the one-character phrase is not passed; a language change splits the sentence";
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(0x0407, calls[1].language);
  EXPECT_NE(0x0407, calls[2].language);
  EXPECT_EQ(2, Send(QDM_GETMARKCOUNT, 0, 0));
  EXPECT_EQ(std::make_pair(DWORD{3}, DWORD{5}), Mark(1)) << "1-based document indexes";
  // The third phrase starts at document offset 18 and its item is 2..4, so the mark lands on
  // 20..22.
  EXPECT_EQ(std::make_pair(DWORD{20}, DWORD{22}), Mark(2));
  EXPECT_EQ(1, Send(QDM_GETMARK, 1, 0) & 0xFFFF);
  EXPECT_EQ(0, Send(QDM_GETMARK, 3, 0)) << "no such mark";
}

TEST_F(ProofingTest, CountingFindingIgnoringAndRemovingMarks) {
  // The three marks cover 1..3, 9..11 and 17..19 of 26 characters.
  SetText(u"bad one bad two bad three.");
  ASSERT_EQ(1, Install());
  ASSERT_EQ(3, Send(QDM_GETMARKCOUNT, 0, 0));
  EXPECT_EQ(1, Send(QDM_IGNOREMARK, 2, 0));
  EXPECT_EQ(1, Send(QDM_GETMARKCOUNT, 2, 0)) << "ignored marks only";
  // The first parameter filters the count: 0 takes all three marks, 1 the two plain ones and 2 the
  // ignored one.
  EXPECT_EQ(2, Send(QDM_GETMARKCOUNT, 1, 0));
  EXPECT_EQ(1, Send(QDM_GETMARKFLAGS, 2, 0));
  EXPECT_EQ(2, Send(QDM_FINDNEXTMARK, 0, 9)) << "the mark containing the position";
  EXPECT_EQ(0, Send(QDM_FINDNEXTMARK, 0, 25)) << "none there";
  EXPECT_EQ(1, Send(QDM_FINDNEXTMARK, 4, 25)) << "behind the last mark the search wraps";
  // Position 9 is in mark 2, which is ignored. With 1 in the high word the search passes over
  // ignored marks and answers 3.
  EXPECT_EQ(3, Send(QDM_FINDNEXTMARK, 4 | 1 << 16, 9)) << "on to the next plain mark";
  // An edit in the sentence keeps the ignored mark's flag.
  PlaceCaret(26);
  Type(u"x");
  EXPECT_EQ(3, Send(QDM_GETMARKCOUNT, 0, 0));
  EXPECT_EQ(1, Send(QDM_GETMARKCOUNT, 2, 0));
  // Taking the callback away also removes the marks it made, the ignored one included.
  EXPECT_EQ(1, Send(QDM_SETCHECKCALLBACK, 0, 0));
  EXPECT_EQ(0, Send(QDM_GETMARKCOUNT, 0, 0));
}

TEST_F(ProofingTest, AnItemOutsideThePhraseAddsNoMarks) {
  SetText(u"bad words here.");
  // Must be set before Install, which already runs the checker.
  answer_outside = true;
  ASSERT_EQ(1, Install());
  // The bad item costs the phrase its marks and leaves an error behind, although its start was
  // valid.
  EXPECT_EQ(0, Send(QDM_GETMARKCOUNT, 0, 0));
  EXPECT_NE(0u, TakeError());
}

TEST_F(ProofingTest, ReplacingAMarkPutsTheTextInAndKeepsTheSelectionOnItsText) {
  SetText(u"one bad two bad end.");
  ASSERT_EQ(1, Install());
  ASSERT_EQ(2, Send(QDM_GETMARKCOUNT, 0, 0));
  Select(17, 20);  // "end"
  const size_t checked = calls.size();
  EXPECT_EQ(2, Send(QDM_REPLACEMARK, 1, reinterpret_cast<LPARAM>(u"good")));
  EXPECT_EQ(u"one good two bad end.", Document().substr(0, 21));
  EXPECT_EQ(checked, calls.size()) << "the new text is not checked";
  EXPECT_EQ(1, Send(QDM_GETMARKCOUNT, 0, 0));
  // "good" is one character longer than "bad", so the second mark moves from 13..15 to 14..16. It
  // is now number 1, because the replaced mark is gone.
  EXPECT_EQ(std::make_pair(DWORD{14}, DWORD{16}), Mark(1)) << "the later mark moved with its text";
  INT selection[2] = {-1, -1};
  (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
  // The selection 17..20 lies behind the replacement and shifts by the same one character, to
  // 18..21.
  EXPECT_EQ(selection[0], 18) << "the selection stays on its text";
  EXPECT_EQ(selection[1], 21);
  // Ignoring with a text: one ignored mark over the new text.
  EXPECT_EQ(2, Send(QDM_IGNOREMARK, 1, reinterpret_cast<LPARAM>(u"fine")));
  EXPECT_EQ(u"one good two fine end.", Document().substr(0, 22));
  ASSERT_EQ(1, Send(QDM_GETMARKCOUNT, 0, 0));
  // "fine" has four characters where "bad" had three, so the mark grows from 14..16 to 14..17.
  EXPECT_EQ(std::make_pair(DWORD{14}, DWORD{17}), Mark(1));
  EXPECT_EQ(1, Send(QDM_GETMARKFLAGS, 1, 0) & 1) << "ignored";
  EXPECT_EQ(0, Send(QDM_REPLACEMARK, 5, reinterpret_cast<LPARAM>(u"x"))) << "no such mark";
}

TEST_F(ProofingTest, AReplacementIsATrackedEdit) {
  SetText(u"a bad day.");
  ASSERT_EQ(1, Install());
  // The explicit length keeps the inner terminator in the string. Together with the one c_str()
  // adds, the name list ends in two zeros.
  const std::u16string ann(u"Ann\0", 4);
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(ann.c_str()));
  (void)Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  EXPECT_EQ(2, Send(QDM_REPLACEMARK, 1, reinterpret_cast<LPARAM>(u"good")));
  EXPECT_EQ(u"a badgood day.", Document().substr(0, 14)) << "the old word stays as a deletion";
  // Kind 2 holds the tracked changes: one entry for the deleted "bad" and one for the inserted
  // "good".
  EXPECT_EQ(2, Send(QDM_GETRANGEFIELDCOUNT, 2, 0));
}

// Text marked as a tracked deletion is not the checker's: it sees the text without it, and
// its marks land on the characters they name.
TEST_F(ProofingTest, TrackedDeletionsAreLeftOutOfTheCheckedText) {
  SetText(u"a xyz bad day.");
  const std::u16string ann(u"Ann\0", 4);
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(ann.c_str()));
  (void)Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  Select(6, 2);  // "xyz " marked deleted
  ASSERT_NE(0, Send(WM_CLEAR, 0, 0));
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELDCOUNT, 2, 0));
  ASSERT_EQ(u"a xyz bad day.", Document().substr(0, 14));
  ASSERT_EQ(1, Install());
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(u"a bad day.", calls[0].text);
  ASSERT_EQ(1, Send(QDM_GETMARKCOUNT, 0, 0));
  // The checker sees "bad" at 3..5 of its shortened phrase. The four deleted characters before it
  // are added back, which gives 7..9 in the document.
  EXPECT_EQ(std::make_pair(DWORD{7}, DWORD{9}), Mark(1)) << "behind the deletion";
}

// A word typed letter by letter is checked when the caret leaves it, not at every letter.
TEST_F(ProofingTest, ATypedWordIsCheckedWhenTheCaretLeavesIt) {
  SetText(u"one two.");
  ASSERT_EQ(1, Install());
  PlaceCaret(3);
  // Drops the call made by Install, so that the counts below cover typing and caret moves alone.
  calls.clear();
  for (const char16_t c : std::u16string(u"bad")) (void)Send(WM_CHAR, c, 1);
  EXPECT_TRUE(calls.empty()) << "letters wait";
  EXPECT_EQ(0, Send(QDM_GETMARKCOUNT, 0, 0));
  (void)Send(WM_KEYDOWN, VK_END, 0);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(u"onebad two.", calls[0].text);
  EXPECT_EQ(1, Send(QDM_GETMARKCOUNT, 0, 0));
  (void)Send(WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(1u, calls.size()) << "only once";
  for (const char16_t c : std::u16string(u"bad")) (void)Send(WM_CHAR, c, 1);
  // The second "bad" was typed at the start of the text. Moving the caret to 10 leaves that word,
  // which brings the second call.
  PlaceCaret(10);  // a selection change checks too
  EXPECT_EQ(2u, calls.size());
  EXPECT_EQ(2, Send(QDM_GETMARKCOUNT, 0, 0));
}

// Setting or clearing a field's no-proofing flag checks its text again.
TEST_F(ProofingTest, AFieldsProofingFlagReChecksItsText) {
  SetText(u"one . two");
  PlaceCaret(4);
  InsertFieldRequest request{};
  request.size = sizeof(request);
  request.text = u"bad bad";
  // The low word of the answer is the new field's id.
  const auto field = static_cast<uint16_t>(Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)) & 0xFFFF);
  ASSERT_NE(0, field);
  ASSERT_EQ(1, Install());
  ASSERT_EQ(2, Send(QDM_GETMARKCOUNT, 0, 0));
  calls.clear();
  ASSERT_EQ(1, Send(QDM_SETFIELDATTRIBUTES, field, 0x10000));  // the field is not checked
  EXPECT_EQ(0, Send(QDM_GETMARKCOUNT, 0, 0));
  // Whether the surrounding text is passed again is left open, and the loop also holds for no
  // calls at all. What counts is that the field's words are in none of them.
  for (const Call& c : calls) EXPECT_EQ(std::u16string::npos, c.text.find(u"bad")) << "its text is not passed";
  // 0x80000000 takes back the flag that 0x10000 set, and both marks return without a new Install.
  ASSERT_EQ(1, Send(QDM_SETFIELDATTRIBUTES, field, 0x80000000));  // checked again
  EXPECT_EQ(2, Send(QDM_GETMARKCOUNT, 0, 0));
}

}  // namespace
}  // namespace qdtest
