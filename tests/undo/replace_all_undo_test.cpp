// Undo and redo of replace all (QDM_FINDTEXT): over plain text the record keeps the replaced
// pieces instead of a snapshot of the document, and undo and redo must still give the images
// before and after byte for byte, with every run of formatting the matches carried.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qd34.h"
#include "undo/undo_list.h"
#include "undo_fixture.h"

namespace qdtest {
namespace {

constexpr WPARAM kMainText = QDFR_MAINTEXT | QDFR_DOWN;

class ReplaceAllUndoTest : public UndoTest {
 protected:
  LRESULT ReplaceAll(const std::u16string& what, const std::u16string& with, WPARAM flags = kMainText) {
    std::u16string both = what;
    both += u'\0';
    both += with;
    return Send(QDM_FINDTEXT, flags, reinterpret_cast<LPARAM>(both.c_str()));
  }
  // Whether the newest record keeps pieces (an inverse record) rather than a snapshot.
  bool KeepsPieces() {
    bool pieces = false;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::UndoRecords records(instance->undo_list);
      const qd::UndoRecord& top = records[instance->undo_list->position - 1];
      pieces = top.inverse != nullptr && top.snapshot == nullptr;
    });
    return pieces;
  }
  // Replace all, then undo, redo and undo again, each compared with the image it must give.
  void RoundTrip(const std::u16string& what, const std::u16string& with, bool pieces, WPARAM flags = kMainText) {
    const std::vector<uint8_t> before = Image();
    const std::u16string text_before = Document();
    ASSERT_EQ(1, ReplaceAll(what, with, flags));
    const std::vector<uint8_t> after = Image();
    const std::u16string text_after = Document();
    ASSERT_NE(text_before, text_after);
    EXPECT_EQ(pieces, KeepsPieces());
    ASSERT_EQ(1, Undo());
    EXPECT_EQ(text_before, Document());
    EXPECT_EQ(before, Image()) << "undone";
    ExpectWholeDocument();
    ASSERT_EQ(1, Redo());
    EXPECT_EQ(text_after, Document());
    EXPECT_EQ(after, Image()) << "redone";
    ExpectWholeDocument();
    ASSERT_EQ(1, Undo());
    EXPECT_EQ(before, Image()) << "undone again";
    ExpectWholeDocument();
  }
  void Bold(int32_t from, int32_t to) {
    Select(from, to);
    ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x4, 0));
  }
};

// Longer, equal, shorter and empty replacements, several to a paragraph, with the case ignored.
TEST_F(ReplaceAllUndoTest, PlainReplacementsOfEveryLengthUndoToTheFormerImage) {
  const char16_t* const replacements[] = {u"a much longer animal", u"dog", u"x", u""};
  for (const char16_t* with : replacements) {
    SCOPED_TRACE(::testing::Message() << "by \"" << std::string(with, with + std::u16string(with).size()) << "\"");
    SetText(u"cat Cat CAT\nthe cat sat on the mat with a cat\n\ncatalogue\ncat");
    RoundTrip(u"cat", with, true);
  }
}

// Matches that begin at a run's start, end at a run's end, lie inside one run or cross two,
// and a replacement that takes the format at its place: every run comes back as it was.
TEST_F(ReplaceAllUndoTest, MatchesAcrossFormatRunsGetTheirRunsBack) {
  SetText(u"one cat, two cats and a bobcat\nscattered cat\n");
  Bold(4, 7);    // "cat" whole
  Bold(14, 16);  // "ca" of "cats"
  Bold(29, 31);  // "at" of "bobcat" and the paragraph mark
  Bold(33, 34);  // the "c" of "scattered"
  Bold(43, 44);  // the "a" of the last "cat"
  RoundTrip(u"cat", u"dog and more", true);
  RoundTrip(u"cat", u"", true);
}

// A document held in several blocks, with matches in each of them and at block starts.
TEST_F(ReplaceAllUndoTest, ReplacementsInSeveralBlocksUndoBlockByBlock) {
  std::u16string text;
  for (int p = 0; p < 120; ++p) {
    text += u"marker paragraph " + std::u16string(1, static_cast<char16_t>(u'a' + p % 26)) + u" ";
    for (int w = 0; w < 40; ++w) text += w % 7 == 3 ? u"marker " : u"filler ";
    text += u"\n";
  }
  SetText(text);
  ASSERT_GT(Blocks(), 2);
  Bold(100, 140);
  RoundTrip(u"marker", u"mk", true);
  RoundTrip(u"marker", u"markers", true);
  // A snapshot's undo on top rebuilds the blocks; the pieces below still come back whole.
  const std::vector<uint8_t> before = Image();
  ASSERT_EQ(1, ReplaceAll(u"marker", u"mark"));
  ASSERT_TRUE(KeepsPieces());
  const std::vector<uint8_t> pieces = Image();
  ASSERT_EQ(1, ReplaceAll(u"e", u"a much longer e"));
  ASSERT_FALSE(KeepsPieces());
  ASSERT_EQ(1, Undo());
  EXPECT_EQ(pieces, Image());
  ASSERT_EQ(1, Undo());
  EXPECT_EQ(before, Image());
  ExpectWholeDocument();
}

// Typing after replace all takes its own snapshot; undoing both, one step at a time, gives
// each former image back, and redoing both the last.
TEST_F(ReplaceAllUndoTest, TypingAfterReplaceAllUndoesStepByStep) {
  SetText(u"cat and cat\nanother cat\n");
  const std::vector<uint8_t> first = Image();
  ASSERT_EQ(1, ReplaceAll(u"cat", u"lion"));
  const std::vector<uint8_t> replaced = Image();
  PlaceCaret(4);
  TypeKeys(u"xyz");
  const std::vector<uint8_t> typed = Image();
  ASSERT_EQ(1, Undo());
  EXPECT_EQ(replaced, Image());
  ASSERT_EQ(1, Undo());
  EXPECT_EQ(first, Image());
  ASSERT_EQ(1, Redo());
  ASSERT_EQ(1, Redo());
  EXPECT_EQ(typed, Image());
  ExpectWholeDocument();
}

// Where the pieces cannot stand for the document (other areas searched, a replacement that
// may grow a block past its split length) the snapshot is taken, and the undo is as exact.
TEST_F(ReplaceAllUndoTest, OtherCasesKeepTheSnapshot) {
  SetText(u"cat Cat CAT\ncat\n");
  RoundTrip(u"cat", u"dog", false, kMainText | QDFR_HEADERSFOOTERS);
  std::u16string long_text;
  for (int i = 0; i < 2500; ++i) long_text += u"a b c d ";
  SetText(long_text);
  RoundTrip(u"a", u"aaaaaaaaaa", false);
}

}  // namespace
}  // namespace qdtest
