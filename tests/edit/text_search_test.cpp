// Matching inside one text: every start position of short and long texts (the scan goes
// 16 and 32 characters at a time and must not miss or overrun at either end), the cut-off
// report at a text's edge, and case folding one character to one.
#include <gtest/gtest.h>

#include <string>

#include "edit/find_dialog_record.h"
#include "edit/text_search.h"

namespace {

TEST(TextSearch, FindsAPatternAtEveryPositionInEitherDirection) {
  for (int length = 2; length <= 72; ++length) {
    for (int at = 0; at + 2 <= length; ++at) {
      std::u16string text(static_cast<size_t>(length), u'x');
      text[static_cast<size_t>(at)] = u'a';
      text[static_cast<size_t>(at) + 1] = u'B';
      for (uint32_t flags : {0u, qd::FR_MATCHCASE}) {
        const std::u16string pattern = flags ? u"aB" : u"AB";
        qd::TextMatch match;
        ASSERT_TRUE(qd::MatchForward(text.c_str(), length, 0, pattern.c_str(), 2, flags, &match))
            << length << " " << at << " " << flags;
        EXPECT_EQ(at, match.start);
        EXPECT_EQ(at + 2, match.end);
        EXPECT_FALSE(qd::MatchForward(text.c_str(), length, at + 1, pattern.c_str(), 2, flags, &match));
        ASSERT_TRUE(qd::MatchBackward(text.c_str(), length, length, pattern.c_str(), 2, flags, &match));
        EXPECT_EQ(at, match.start);
        EXPECT_FALSE(qd::MatchBackward(text.c_str(), length, at + 1, pattern.c_str(), 2, flags, &match))
            << "a match must end at or before the search point";
      }
    }
  }
}

TEST(TextSearch, ReportsAPatternCutOffByTheEdge) {
  const std::u16string text = u"xxxab";
  qd::TextMatch match;
  EXPECT_FALSE(qd::MatchForward(text.c_str(), 5, 0, u"ABC", 3, 0, &match));
  EXPECT_TRUE(match.cut_off);
  EXPECT_FALSE(qd::MatchForward(text.c_str(), 5, 0, u"XYZ", 3, 0, &match));
  EXPECT_FALSE(match.cut_off);
  const std::u16string head = u"bcxxx";
  EXPECT_FALSE(qd::MatchBackward(head.c_str(), 5, 5, u"ABC", 3, 0, &match));
  EXPECT_TRUE(match.cut_off);
}

TEST(TextSearch, UpperCasesOneCharacterAtATime) {
  EXPECT_EQ(u'É', qd::UpperCaseOf(u'é'));
  EXPECT_EQ(u'Я', qd::UpperCaseOf(u'я'));
  EXPECT_EQ(u'ß', qd::UpperCaseOf(u'ß'));
  // Every character whose upper case is the pattern character matches it: i and dotless i.
  const std::u16string text = u"\u0131 i";
  qd::TextMatch match;
  ASSERT_TRUE(qd::MatchForward(text.c_str(), 3, 0, u"I", 1, 0, &match));
  EXPECT_EQ(0, match.start) << "dotless i upper-cases to I";
  ASSERT_TRUE(qd::MatchForward(text.c_str(), 3, 1, u"I", 1, 0, &match));
  EXPECT_EQ(2, match.start);
}

}  // namespace
