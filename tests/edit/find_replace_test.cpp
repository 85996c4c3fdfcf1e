// Find and replace as a host drives it: FindRequest searches and replacements (QDM_FINDDIALOG,
// QDM_REPLACEDIALOG), replace all without a dialog (QDM_FINDTEXT), and a dialog's buttons
// (QDM_FINDREPLACEEVENT with a record filled as the dialog fills it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/find_dialog_record.h"
#include "fields/range_field_list.h"
#include "fields/range_field_lists.h"
#include "fields/range_field_queries.h"
#include "typing_fixture.h"

namespace {

using qd::FindDialogRecord;

// Searches and replaces through the editor's messages and checks the answers, selections, texts,
// undo steps and message boxes. The fixture packs a request in one of three forms: a FindRequest,
// two strings joined for QDM_FINDTEXT, or a record such as a dialog fills for a pressed button.
// The answers differ by form: a FindRequest gives a match position or -1, QDM_FINDTEXT gives 1 or
// 0, and a button leaves its position in the record. A search without a start position goes on
// from the current selection, so the order of calls within a test matters.
struct Hit {
  LRESULT position;
  int32_t caret;
  int32_t anchor;
};

class FindReplaceTest : public qdtest::TypingTest {
 protected:
  // A start of -1 goes on from the selection. The request lives on the stack, which is enough
  // because SendMessageW returns only after the message has been handled.
  LRESULT Find(const std::u16string& text, DWORD flags, INT start = -1, HWND window = nullptr) {
    FindRequest request{0, flags, start, text.c_str(), nullptr};
    return SendMessageW(window ? window : editor_, QDM_FINDDIALOG, 0, reinterpret_cast<LPARAM>(&request));
  }
  LRESULT Replace(const std::u16string& text, const std::u16string& by, DWORD flags, INT start = -1) {
    FindRequest request{0, flags, start, text.c_str(), by.c_str()};
    return Send(QDM_REPLACEDIALOG, 0, reinterpret_cast<LPARAM>(&request));
  }
  LRESULT FindText(const std::u16string& text, const std::u16string& by, WPARAM flags, HWND window = nullptr) {
    // Both strings travel in one buffer: the search text, a null, the replacement and the null
    // that c_str() adds. For "cat" and "dog" that is cat, null, dog, null, so an empty search text
    // is simply a buffer that starts with a null.
    std::u16string both = text;
    both += u'\0';
    both += by;
    return SendMessageW(window ? window : editor_, QDM_FINDTEXT, flags, reinterpret_cast<LPARAM>(both.c_str()));
  }
  // Every match a repeated find next selects, from the document start.
  std::vector<LRESULT> AllMatches(const std::u16string& text, DWORD flags) {
    PlaceCaret(0);
    std::vector<LRESULT> found;
    // The limit ends the loop if a search keeps selecting the same match. No test here expects
    // anywhere near 50 matches.
    for (int guard = 0; guard < 50; ++guard) {
      // Messages are off because the last search of the loop is meant to fail.
      const LRESULT at = Find(text, flags | QDFIND_NOMESSAGES);
      if (at < 0) break;
      found.push_back(at);
    }
    return found;
  }
  std::pair<int32_t, int32_t> Selection() {
    INT pair[2] = {-1, -1};
    (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
    return {pair[0], pair[1]};
  }
  // A record as the dialog leaves it when a button is pressed; owned by the test.
  FindDialogRecord* DialogRecord(const std::u16string& what, const std::u16string& with, uint32_t flags) {
    // Each record has its own allocation, so its address stays the same when the vector grows.
    records_.push_back(std::make_unique<FindDialogRecord>());
    FindDialogRecord* r = records_.back().get();
    r->fr.size = 80;
    r->fr.owner = editor_;
    r->fr.flags = flags;
    // The record points into itself, so it must not be copied or moved once filled: the copy's
    // pointers would still lead to the old buffers.
    r->fr.find_what = r->find_what;
    // 1000 bytes are 500 two-byte characters, room for the longest accepted text of 499 and its
    // null.
    r->fr.find_what_bytes = 1000;
    r->fr.replace_with = r->replace_with;
    r->fr.replace_with_bytes = 1000;
    r->start_position = -1;
    r->found_position = -1;
    qd::CopyFindText(r->find_what, what.c_str());
    qd::CopyFindText(r->replace_with, with.c_str());
    return r;
  }
  static int32_t Found(const FindDialogRecord* record) { return record->found_position; }
  static HWND Owner(const FindDialogRecord* record) { return record->fr.owner; }
  LRESULT Press(FindDialogRecord* record) { return Send(QDM_FINDREPLACEEVENT, 0, reinterpret_cast<LPARAM>(record)); }
  static std::u16string LastBox() {
    const WCHAR* text = QdTestLastMessageBoxText();
    // A null pointer must not reach the string constructor, so having no box text reads as an
    // empty string.
    return text ? std::u16string(text) : std::u16string();
  }

  // Freed with the fixture, after TearDown has run, so a record outlives the messages that point
  // to it.
  std::vector<std::unique_ptr<FindDialogRecord>> records_;
};

TEST_F(FindReplaceTest, CaseAndWholeWordsChooseTheMatches) {
  SetText(u"word Word WORD sword wordy");
  struct Case {
    DWORD flags;
    std::vector<LRESULT> expected;
  };
  // The words start at 0, 5, 10, 15 and 21, and the match at 16 lies inside "sword". Matching case
  // drops 5 and 10, whole words drop 16 and 21, and both together leave 0.
  const Case cases[] = {
      {0, {0, 5, 10, 16, 21}},
      {QDFIND_MATCHCASE, {0, 16, 21}},
      {QDFIND_WHOLEWORD, {0, 5, 10}},
      {QDFIND_MATCHCASE | QDFIND_WHOLEWORD, {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, AllMatches(u"word", c.flags)) << "flags " << c.flags;
  // Case is ignored through each character's upper case, beyond ASCII too; one character
  // never matches two.
  SetText(u"CAFÉ ПРИВЕТ straße");
  EXPECT_EQ(std::vector<LRESULT>{3}, AllMatches(u"é", 0));
  EXPECT_EQ(std::vector<LRESULT>{5}, AllMatches(u"привет", 0));
  // "STRASSE" has seven characters and "straße" six; a comparison character by character cannot
  // pair SS with ß.
  EXPECT_EQ(std::vector<LRESULT>{}, AllMatches(u"STRASSE", 0));
  EXPECT_EQ(std::vector<LRESULT>{12}, AllMatches(u"STRAßE", 0));
}

TEST_F(FindReplaceTest, FindSelectsTheMatchAndGoesOnInEitherDirection) {
  SetText(u"ab ab ab");
  PlaceCaret(0);
  EXPECT_EQ(0, Find(u"ab", 0));
  EXPECT_EQ(std::make_pair(0, 2), Selection()) << "caret at the start, anchor at the end";
  EXPECT_EQ(3, Find(u"ab", 0));
  EXPECT_EQ(6, Find(u"ab", 0));
  EXPECT_EQ(3, Find(u"ab", QDFIND_UP)) << "up finds the match before the selected one";
  EXPECT_EQ(std::make_pair(5, 3), Selection()) << "going up the caret is at the end";
  EXPECT_EQ(0, Find(u"ab", QDFIND_UP));
  EXPECT_EQ(-1, Find(u"ab", QDFIND_UP | QDFIND_NOMESSAGES));
  // A start position and no selection: the selection stays.
  PlaceCaret(1);
  // The search starts at 4, behind the start of the match at 3, so the one at 6 is next.
  EXPECT_EQ(6, Find(u"ab", QDFIND_NOSELECT, 4));
  EXPECT_EQ(std::make_pair(1, 1), Selection());
}

TEST_F(FindReplaceTest, MatchesNeverSpanTwoBlocks) {
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));  // every block in the main text
  std::u16string text;
  for (int p = 0; p < 400; ++p) text += std::u16string(99, static_cast<char16_t>(u'a' + p % 26)) + u'\n';
  SetText(text);
  const std::vector<int32_t> starts = BlockStarts();
  ASSERT_GE(starts.size(), 2u);
  const auto boundary = static_cast<size_t>(starts[1]);
  // Three characters on either side of the boundary: the last two letters of a paragraph, its
  // mark, and three letters of the next paragraph.
  const std::u16string across = text.substr(boundary - 3, 6);
  ASSERT_EQ(u'\n', across[2]);
  const auto from = static_cast<INT>(boundary - 150);
  // One paragraph, 100 characters, before the boundary stands text of the same shape, two letters,
  // a mark and three letters, but inside the first block. The start at boundary - 150 lies before
  // both places.
  EXPECT_EQ(static_cast<LRESULT>(boundary - 103), Find(text.substr(boundary - 103, 6), QDFIND_NOMESSAGES, from))
      << "the same kind of text inside a block is found";
  const LRESULT found = Find(across, QDFIND_NOMESSAGES | QDFIND_MATCHCASE, from);
  // The letters repeat every 26 paragraphs, so the same six characters come again 2600 positions
  // later and can be found there.
  EXPECT_GT(found, static_cast<LRESULT>(boundary)) << "only a later copy inside one block";
}

TEST_F(FindReplaceTest, TrackedDeletionsAreSkipped) {
  SetText(u"one cat two cat three");
  // The first "cat" (and the blank before it) marked as deleted, as change tracking leaves it.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    ASSERT_EQ(qd::kOk, qd::AddRangeField(instance, qd::kTrackedChangeKind, 3, 7, qd::kTrackedDeletion));
  });
  // The cats stand at 4 and 12. Going down from 0 the first is passed over, and going up from 12
  // nothing else is left.
  EXPECT_EQ(12, Find(u"cat", QDFIND_NOMESSAGES, 0));
  EXPECT_EQ(-1, Find(u"cat", QDFIND_UP | QDFIND_NOMESSAGES, 12));
}

TEST_F(FindReplaceTest, SearchTextsOf500CharactersAreRefused) {
  const std::u16string long_text(499, u'x');
  SetText(long_text + u"!");
  (void)TakeError();
  EXPECT_EQ(-1, Find(long_text + u"x", QDFIND_NOMESSAGES, 0));
  // The document does not contain 500 x's anyway, so the -1 alone proves nothing; the error code
  // shows that the text was refused. Reading it also clears it, as the 0 after the next search
  // shows.
  EXPECT_EQ(0x01012F02u, TakeError());
  EXPECT_EQ(0, Find(long_text, QDFIND_NOMESSAGES, 0));
  EXPECT_EQ(0u, TakeError());
  EXPECT_EQ(-1, Replace(u"x", long_text + u"x", QDFIND_NOMESSAGES, 0)) << "a replacement that long too";
  EXPECT_EQ(0x01012F02u, TakeError());
  EXPECT_EQ(long_text + u"!", Document());
  EXPECT_EQ(0, FindText(long_text + u"x", u"y", 0x100001)) << "replace all refuses rather than cuts";
  EXPECT_EQ(0x01012F02u, TakeError());
}

TEST_F(FindReplaceTest, FindTextReplacesEveryMatchNotifiesAndUndoesInOneStep) {
  SetText(u"cat Cat CAT");
  (void)Send(QDM_CLEARUNDO, 0, 0);
  qdtest::Log().events.clear();
  EXPECT_EQ(1, FindText(u"cat", u"dog", 0x100001));
  EXPECT_EQ(u"dog dog dog", Document());
  // Three matches are replaced but only one notice is sent. The log was emptied just before the
  // call, so the notices from loading the text do not count.
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
  EXPECT_EQ(0u, QdTestMessageBoxCount()) << "no message boxes without a dialog";
  // Only the low word is compared: 34 with the replacement to undo, and 0 further down where
  // nothing was replaced.
  EXPECT_EQ(34, Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF);
  EXPECT_EQ(1, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"cat Cat CAT", Document());
  EXPECT_EQ(1, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(u"dog dog dog", Document());
  // Nothing replaced leaves no undo step; an empty search text finds nothing and ends.
  (void)Send(QDM_CLEARUNDO, 0, 0);
  EXPECT_EQ(0, FindText(u"zebra", u"x", 0x100001));
  EXPECT_EQ(0, Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF);
  EXPECT_EQ(0, FindText(u"", u"x", 0x100001));
  EXPECT_EQ(-1, Find(u"", QDFIND_NOMESSAGES, 0));
  // The search has to go on behind each replacement, because here every replacement is itself a
  // match.
  EXPECT_EQ(1, FindText(u"dog", u"dog", 0x100001)) << "a replacement equal to the search text ends too";
  // Match case, no main-text area, and nothing found.
  EXPECT_EQ(0, FindText(u"dog", u"x", 0x100005 & ~0x100000u));
  EXPECT_EQ(0, FindText(u"DOG", u"x", 0x100005)) << "nothing in capitals: nothing replaced";
  EXPECT_EQ(u"dog dog dog", Document());
}

TEST_F(FindReplaceTest, ReplaceAllOfATextByOneContainingItEnds) {
  SetText(u"a banana");
  EXPECT_EQ(1, FindText(u"a", u"aa", 0x100001));
  // Each of the four a's is doubled once, so 8 characters become 12. A search that went on inside
  // the new text would find the second a of each pair without end.
  EXPECT_EQ(u"aa baanaanaa", Document());
  // The counter starts anew so that the single box expected below belongs to the dialog's run.
  QdTestResetMessageBoxes();
  SetText(u"a banana");
  EXPECT_EQ(0, Press(DialogRecord(u"A", u"aa", qd::FR_REPLACEALL | qd::kFindDialogStartFlags)));
  EXPECT_EQ(u"aa baanaanaa", Document());
  EXPECT_EQ(1u, QdTestMessageBoxCount());
  EXPECT_EQ(u"4 occurrences replaced.", LastBox());
  EXPECT_EQ(u"Find and Replace", std::u16string(QdTestLastMessageBoxCaption()));
  EXPECT_EQ(1, Send(QDM_UNDO, 0, 0)) << "the dialog's replace all is one undo step too";
  EXPECT_EQ(u"a banana", Document());
  (void)Press(DialogRecord(u"zebra", u"x", qd::FR_REPLACEALL | qd::kFindDialogStartFlags));
  EXPECT_EQ(u"The searched for string has not been found.", LastBox());
}

TEST_F(FindReplaceTest, AReplacementBeyondTheMaximumLengthKeepsTheMatch) {
  SetText(u"aaa");
  ASSERT_EQ(1, Send(QDM_SETMAXLENGTH, 4, 0));
  EXPECT_EQ(1, FindText(u"a", u"aa", 0x100001));
  // The first replacement takes the text from 3 to 4 characters, the maximum; a second would make
  // 5. The answer is still 1 because something was replaced.
  EXPECT_EQ(u"aaaa", Document()) << "one replacement fitted; the others left their matches";
}

TEST_F(FindReplaceTest, DialogFindNextTellsWhenAnEndIsReached) {
  SetText(u"one two one");
  PlaceCaret(0);
  FindDialogRecord* down = DialogRecord(u"one", u"", qd::FR_FINDNEXT | qd::kFindDialogStartFlags);
  down->fr.replace_with_bytes = 0;
  (void)Press(down);
  // The same record is pressed three times. Each press goes on from the selection the one before
  // it made: 0, then 8, then no match.
  EXPECT_EQ(0, Found(down));
  (void)Press(down);
  EXPECT_EQ(8, Found(down));
  EXPECT_EQ(0u, QdTestMessageBoxCount());
  (void)Press(down);
  EXPECT_EQ(-1, Found(down));
  EXPECT_EQ(u"The text end has been reached.", LastBox());
  FindDialogRecord* up = DialogRecord(u"one", u"", qd::FR_FINDNEXT | qd::kFindAreaMainText);
  // With the caret at 0 nothing lies before it, so the first press upwards already meets the text
  // start.
  PlaceCaret(0);
  (void)Press(up);
  EXPECT_EQ(u"The text start has been reached.", LastBox());
}

TEST_F(FindReplaceTest, ReplaceReplacesTheSelectionAndFindsTheNext) {
  SetText(u"red red red");
  PlaceCaret(0);
  FindDialogRecord* record = DialogRecord(u"red", u"blue", qd::FR_REPLACE | qd::kFindDialogStartFlags);
  (void)Press(record);
  EXPECT_EQ(u"red red red", Document()) << "an empty selection is not replaced";
  EXPECT_EQ(std::make_pair(0, 3), Selection());
  (void)Press(record);
  EXPECT_EQ(u"blue red red", Document());
  // The second "red" stood at 4 and moves to 5, as "blue" is one character longer.
  EXPECT_EQ(std::make_pair(5, 8), Selection());
  (void)Send(QDM_CLEARUNDO, 0, 0);
  (void)Press(record);
  EXPECT_EQ(u"blue blue red", Document());
  EXPECT_EQ(1, Send(QDM_UNDO, 0, 0)) << "each replacement is one undo step";
  EXPECT_EQ(u"blue red red", Document());
  // Replace by request: one replacement, or all of them.
  SetText(u"x1 x2 x3");
  Select(0, 1);
  // The selected x is replaced at once, and the answer is the position of the next match, not of
  // the replaced one.
  EXPECT_EQ(3, Replace(u"x", u"y", QDFIND_NOMESSAGES));
  EXPECT_EQ(u"y1 x2 x3", Document());
  // The answer is -1 although two matches were replaced: after a replace all there is no next
  // match to report.
  EXPECT_EQ(-1, Replace(u"x", u"z", QDFIND_REPLACEALL | QDFIND_NOMESSAGES));
  EXPECT_EQ(u"y1 z2 z3", Document());
}

TEST_F(FindReplaceTest, DialogsOpenOnceAndEndTheirRecordsWhenClosed) {
  SetText(u"hello");
  Select(0, 5);
  (void)TakeError();
  for (const UINT message : {QDM_FINDDIALOG, QDM_REPLACEDIALOG}) {
    auto dialog = reinterpret_cast<HWND>(Send(message, 0, 0));
    ASSERT_TRUE(IsWindow(dialog));
    // A second request while the dialog is open gives the same window and opens no other.
    EXPECT_EQ(reinterpret_cast<HWND>(Send(message, 0, 0)), dialog);
    DestroyWindow(dialog);
  }
  EXPECT_EQ(0u, TakeError());
  // A dialog's end frees nothing the host owns.
  FindDialogRecord* record = DialogRecord(u"hello", u"", qd::FR_DIALOGTERM);
  EXPECT_EQ(0, Press(record));
  // The cleared owner marks the record as ended. Its memory still belongs to the fixture, which is
  // why it can be read here.
  EXPECT_EQ(nullptr, Owner(record));
}

TEST_F(FindReplaceTest, TextFramesAreSearchedAfterTheMainText) {
  SetText(u"main text");
  const RECT rect{10, 10, 200, 60};
  HWND frame = create_(editor_, 32775, &rect, nullptr);
  ASSERT_NE(frame, nullptr);
  (void)SendMessageW(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"a frame with text"));
  PlaceCaret(0);
  EXPECT_EQ(-1, Find(u"frame", QDFIND_MAINTEXT | QDFIND_NOMESSAGES));
  // Positions count from the start of the frame's own text, where "frame" covers 2 to 7. The
  // selection therefore has to be read from the frame's window and not from the editor.
  EXPECT_EQ(2, Find(u"frame", QDFIND_MAINTEXT | QDFIND_TEXTFRAMES | QDFIND_NOMESSAGES));
  INT pair[2] = {-1, -1};
  (void)SendMessageW(frame, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
  EXPECT_EQ(2, pair[0]);
  EXPECT_EQ(7, pair[1]);
  EXPECT_EQ(1, FindText(u"text", u"words", 0x300001));
  EXPECT_EQ(u"main words", Document());
  EXPECT_EQ(u"a frame with words", DocumentOf(frame));
  DestroyWindow(frame);
}

TEST_F(FindReplaceTest, RequestsForAnotherControlStayWithIt) {
  SetText(u"alpha beta");
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  (void)SendMessageW(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"beta alpha"));
  EXPECT_EQ(6, Find(u"beta", QDFIND_MAINTEXT | QDFIND_NOMESSAGES, 0));
  EXPECT_EQ(0, Find(u"beta", QDFIND_MAINTEXT | QDFIND_NOMESSAGES, 0, other)) << "searched in its own document";
  // Asked again after the search in the other control, the first one still gives 6, so neither
  // takes over the other's text or position.
  EXPECT_EQ(6, Find(u"beta", QDFIND_MAINTEXT | QDFIND_NOMESSAGES, 0));
  DestroyWindow(other);
}

}  // namespace

namespace {

TEST_F(FindReplaceTest, HeadersAndFootersAreSearchedWhenAsked) {
  SetText(u"body text");
  ASSERT_EQ(2, Send(QDM_ADDHEADERFOOTER, 0, 0x1));
  auto header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
  ASSERT_NE(header, nullptr);
  (void)SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"a header text"));
  PlaceCaret(0);
  EXPECT_EQ(5, Find(u"text", QDFIND_MAINTEXT | QDFIND_HEADERSFOOTERS | QDFIND_NOMESSAGES));
  // The match at 5 is still selected, so this search goes on behind it, finds nothing more in the
  // main text and moves to the header, where "text" starts at 9.
  EXPECT_EQ(9, Find(u"text", QDFIND_MAINTEXT | QDFIND_HEADERSFOOTERS | QDFIND_NOMESSAGES))
      << "the header after the main text";
  INT pair[2] = {-1, -1};
  (void)SendMessageW(header, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
  EXPECT_EQ(9, pair[0]);
  EXPECT_EQ(1, FindText(u"TEXT", u"line", 0x500001));
  EXPECT_EQ(u"body line", Document());
  EXPECT_EQ(u"a header line", DocumentOf(header));
  EXPECT_EQ(0, FindText(u"line", u"x", 0x400001 & ~0x400000u)) << "without the area bit only the main text";
  // One match is replaced while the header, which also contains "line", keeps its text.
  EXPECT_EQ(1, FindText(u"line", u"x", 0x100001));
  EXPECT_EQ(u"a header line", DocumentOf(header));
}

}  // namespace

namespace {

TEST_F(FindReplaceTest, AWindowThatCutsItsTextFindsOnlyWhatFits) {
  std::u16string text;
  for (int p = 0; p < 300; ++p) text += u"line of text\n";
  text += u"needle";
  SetText(text);  // the first view shows what fits the window's height and no more
  // 300 lines of 13 characters, marks included, put "needle" at 3900, far below what the first
  // view lays out.
  const auto at = static_cast<LRESULT>(text.size() - 6);
  EXPECT_EQ(-1, Find(u"needle", QDFIND_NOMESSAGES, 0));
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));
  // Text and start position are the same as before; only the view mode has changed, so the earlier
  // -1 came from the cut.
  EXPECT_EQ(at, Find(u"needle", QDFIND_NOMESSAGES, 0));
}

}  // namespace
