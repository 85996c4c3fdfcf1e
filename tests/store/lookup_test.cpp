// Position lookups and the word, phrase and sentence scanners.
#include <gtest/gtest.h>

#include "store/position_lookup.h"
#include "store/word_scanner.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

using LookupTest = StoreTest;

// The first block holds ten characters with its mark at offset 9, the second holds five. Position
// 10 therefore belongs to the second block at offset 0, and 99 is clamped to the document's end,
// offset 5 of that block.
TEST_F(LookupTest, PositionsMapToBlocks) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdefghi\n"));
  ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
  ASSERT_EQ(kOk, Insert(first()->next, 0, u"vwxyz"));
  struct Case {
    int32_t position;
    int block;
    uint16_t offset;
  };
  const Case cases[] = {{9, 1, 9}, {10, 2, 0}, {15, 2, 5}, {99, 2, 5}, {0, 1, 0}};
  for (const Case& c : cases) {
    uint16_t offset = 0;
    const CTextBlock* block = FindBlockAtPos(instance(), c.position, &offset);
    EXPECT_EQ(c.block == 1 ? first() : first()->next, block) << c.position;
    EXPECT_EQ(c.offset, offset) << c.position;
  }
  // The empty line and paragraph after the first block's mark are the same as the first ones of
  // the next block, so the first block adds one less than its count: (2 - 1) + 1 = 2.
  EXPECT_EQ(first()->line_count, GetDocLineNumber(instance(), first()->next, 1));
  EXPECT_EQ(2, GetDocParagraphNumber(instance(), first()->next, 1));
  ExpectWhole();
}

TEST(RunLookup, PrefersTheEmptyRunUnlessFlagged) {
  CharRun runs[2] = {};
  runs[0].start = 1;
  runs[0].length = 3;
  runs[1].start = 4;
  runs[1].length = 0;
  // Run starts count from 1, so offset 3 is both the end of run 1 (1 + 3 = 4) and the place of the
  // empty run 2. The flag 1 picks the run before it.
  EXPECT_EQ(2, FindRunAtPos(runs, 3, 2, 0));
  EXPECT_EQ(1, FindRunAtPos(runs, 3, 2, 1));
  EXPECT_EQ(1, FindRunAtPos(runs, 2, 2, 0));
}

TEST(WordScanner, NextAndPreviousWordStarts) {
  struct Case {
    const char16_t* text;
    int offset;
    int next;
    int previous;
  };
  // Blanks are skipped with the word before them, but a comma, a tab or a run of dots is a stop of
  // its own: from offset 1 in "x...y" the next start is 4.
  const Case cases[] = {
      {u"ab  cd", 0, 4, 0},
      {u"ab  cd", 2, 4, 0},
      {u"ab, cd", 4, 6, 2},
      {u"ab\tcd", 2, 3, 0},
      {u"x...y", 1, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.next, FindNextWordStart(c.text, c.offset)) << static_cast<int>(c.text[0]) << " " << c.offset;
    EXPECT_EQ(c.previous, FindPrevWordStart(c.text, c.offset)) << c.offset;
  }
}

TEST(WordScanner, WordsOfAnyScript) {
  // Greek, Cyrillic, Han and Arabic letters are word characters; punctuation separates.
  const std::u16string text = u"αβγ мир 漢字 كلمة!";
  EXPECT_EQ(4, FindNextWordStart(text.c_str(), 0));
  EXPECT_EQ(8, FindNextWordStart(text.c_str(), 4));
  EXPECT_EQ(11, FindNextWordStart(text.c_str(), 8));
  EXPECT_EQ(4, FindWordStart(text.c_str(), 6, false));
  EXPECT_EQ(7, FindWordEnd(text.c_str(), 5, false));
  EXPECT_EQ(15, FindWordEnd(text.c_str(), 12, false));
  EXPECT_FALSE(IsWordSeparator(u'é'));
  EXPECT_TRUE(IsWordSeparator(u'!'));
}

TEST(WordScanner, PhrasesAndSentences) {
  CTextBlock block{};
  const std::u16string text = u"Hi. Yes";
  // The terminating zero is stored too, while block.length counts only the seven characters.
  ASSERT_TRUE(block.text.Append(text.c_str(), static_cast<uint32_t>(text.size()) + 1));
  block.length = static_cast<uint16_t>(text.size());
  EXPECT_EQ(3, FindPhraseEndInBlock(&block, 0));
  EXPECT_EQ(3, FindPhraseStartInBlock(&block, 6));
  EXPECT_TRUE(IsSentenceStart(text.c_str(), 4));
  // A period with no blank after it does not end a sentence.
  EXPECT_FALSE(IsSentenceStart(u"a.b", 2));
  EXPECT_EQ(4, FindNextSentenceStart(text.c_str(), 0));
  block.text.Free();
}

}  // namespace
}  // namespace qd::testing_store
