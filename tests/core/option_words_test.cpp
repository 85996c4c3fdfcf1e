// The option tables: set and clear requests, their order, and the read-back with partners.
#include <gtest/gtest.h>

#include "core/change_case.h"
#include "core/option_words.h"

namespace qd {
namespace {

TEST(OptionWords, RequestsFollowTheSetFirstRule) {
  const struct {
    uint32_t bits;
    uint32_t requests;
    uint32_t after;
    uint32_t changed;
  } cases[] = {
      {0x0, 0x8, 0x8, 0x8},                // set
      {0x8, 0x8, 0x8, 0x0},                // already set
      {0x8, 0x1000, 0x0, 0x8},             // clear
      {0x0, 0x8 | 0x1000, 0x8, 0x8},       // set toggles: the clear is skipped
      {0x8, 0x8 | 0x1000, 0x0, 0x8},       // set does nothing: the clear is examined
      {0x0, 0x80000000, 0x0, 0x0},         // clearing a clear bit
      {0x400000, 0x2000000, 0x0, 0x400000},
  };
  for (const auto& c : cases) {
    uint32_t bits = c.bits;
    EXPECT_EQ(ApplyOptionRequests(StyleOptionRules(), c.requests, &bits), c.changed) << std::hex << c.requests;
    EXPECT_EQ(bits, c.after) << std::hex << c.requests;
  }
}

TEST(OptionWords, ReadBackUsesPartners) {
  EXPECT_EQ(ReadBackOptions(StyleOptionRules(), 0), 0xFF00FF00u);
  EXPECT_EQ(ReadBackOptions(StyleOptionRules(), 0x1), 0xFF007F01u);
  EXPECT_EQ(ReadBackBehaviourOptions(0x1 | 0x8) & 0x8009, 0x1u);
  EXPECT_EQ(ReadBackBehaviourOptions(0x8) & 0x8009, 0x8u);
  EXPECT_EQ(ReadBackBehaviourOptions(0) & 0x8009, 0x8000u);
  EXPECT_EQ(ReadBackSecondBehaviourOptions(0x8) & 0x1018, 0x8u);
  EXPECT_EQ(ReadBackSecondBehaviourOptions(0) & 0x1018, 0x1000u);
}

TEST(ChangeCase, RulesInsideARange) {
  const struct {
    const char16_t* text;
    int from;
    int to;
    CaseChange mode;
    const char16_t* expected;
  } cases[] = {
      {u"ab cd", 1, 5, CaseChange::kWordStarts, u"ab Cd"},       // mid-word start stays
      {u"ab cd", 0, 5, CaseChange::kWordStarts, u"Ab Cd"},
      {u"x. yz", 2, 5, CaseChange::kSentenceStarts, u"x. Yz"},  // after ". "
      {u"x yz", 2, 4, CaseChange::kSentenceStarts, u"x yz"},    // no sentence end before
      {u"\u00df\u0130a", 0, 3, CaseChange::kToggle, u"\u00dfiA"},
  };
  for (const auto& c : cases) {
    std::u16string text = c.text;
    (void)ChangeCaseInText(text.data(), c.from, c.to, c.mode);
    EXPECT_EQ(text, std::u16string(c.expected)) << static_cast<int>(c.mode);
  }
}

}  // namespace
}  // namespace qd
