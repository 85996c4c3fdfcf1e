// Number texts for list and page numbering.
#include <gtest/gtest.h>

#include <string>

#include "core/numbering_text.h"

namespace {

// Formats integers as Roman numerals, letters or digits in a given base and compares the text with
// fixed tables. The formatters write into a buffer of the caller and return text that can be
// compared directly. Roman wraps this for the Roman cases; its buffer holds 32 characters, so a
// larger capacity must not be passed.
std::u16string Roman(int number, bool lower, int capacity = 32) {
  WCHAR buffer[32] = {};
  return qd::FormatRomanNumber(number, buffer, capacity, lower);
}

TEST(NumberingText, RomanNumerals) {
  struct Case {
    int number;
    bool lower;
    const char16_t* expected;
  };
  // Values from 1 to 3999 become numerals; 0, -7 and 4000 come out as plain decimal digits.
  const Case cases[] = {
      {1, false, u"I"},         {4, true, u"iv"},          {9, false, u"IX"},
      {14, false, u"XIV"},      {40, false, u"XL"},        {90, false, u"XC"},
      {400, false, u"CD"},      {1994, false, u"MCMXCIV"}, {2024, true, u"mmxxiv"},
      {3888, false, u"MMMDCCCLXXXVIII"},                   {3999, false, u"MMMCMXCIX"},
      {4000, false, u"4000"},   {0, false, u"0"},          {-7, true, u"-7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Roman(c.number, c.lower), c.expected) << c.number;
}

TEST(NumberingText, RomanNeverExceedsCapacity) {
  WCHAR buffer[8];
  for (WCHAR& ch : buffer) ch = u'#';
  // The capacity counts the terminator: 3888 needs 15 letters, but 5 leaves room for MMMD and the
  // final zero. The # at index 5 must survive.
  qd::FormatRomanNumber(3888, buffer, 5, false);
  EXPECT_EQ(std::u16string(buffer), u"MMMD");
  EXPECT_EQ(buffer[5], u'#') << "wrote past the capacity";
  // The decimal fallback obeys the same limit, so capacity 4 keeps three digits.
  qd::FormatRomanNumber(123456, buffer, 4, false);
  EXPECT_EQ(std::u16string(buffer), u"123");
}

TEST(NumberingText, AlphabeticIsBijective) {
  struct Case {
    int number;
    const char16_t* expected;
  };
  // There is no zero digit: 28 is 1 * 26 + 2, hence ab, and 702 is 26 * 26 + 26, hence zz. The
  // next value needs a third letter.
  const Case cases[] = {{1, u"a"},   {26, u"z"},    {27, u"aa"}, {28, u"ab"}, {52, u"az"},
                        {53, u"ba"}, {702, u"zz"},  {703, u"aaa"}, {0, u""},  {-1, u""}};
  for (const Case& c : cases) {
    // Starts with a # so that 0 and -1 pass only if a terminator is really written.
    WCHAR buffer[16] = {u'#'};
    EXPECT_EQ(std::u16string(qd::FormatAlphabeticNumber(c.number, buffer, 26, u'a')), c.expected) << c.number;
  }
  WCHAR upper[16];
  EXPECT_EQ(std::u16string(qd::FormatAlphabeticNumber(28, upper, 26, u'A')), u"AB");
}

TEST(NumberingText, IntegerInBase) {
  struct Case {
    int value;
    int base;
    const char16_t* expected;
  };
  // The smallest int has no positive counterpart, so it checks that the sign is handled without
  // losing the value.
  const Case cases[] = {{0, 10, u"0"},      {7, 10, u"7"},    {-12, 10, u"-12"}, {255, 2, u"11111111"},
                        {-8, 8, u"-10"},    {12345, 10, u"12345"},
                        {2147483647, 10, u"2147483647"},    {-2147483647 - 1, 10, u"-2147483648"},
                        {35, 16, u"23"}, {10, 16, u":"}};  // digits are '0' plus the remainder
  for (const Case& c : cases) {
    WCHAR buffer[40];
    EXPECT_EQ(std::u16string(qd::FormatIntegerInBase(c.value, buffer, c.base)), c.expected)
        << c.value << " base " << c.base;
  }
}

TEST(NumberingText, ReverseInPlace) {
  for (std::u16string text : {u"", u"a", u"ab", u"abc", u"abcd"}) {
    // Taken before the call, which overwrites the characters of text itself.
    std::u16string expected(text.rbegin(), text.rend());
    EXPECT_EQ(std::u16string(qd::ReverseWideText(text.data())), expected);
  }
}

}  // namespace
