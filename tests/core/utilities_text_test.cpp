// Zero-terminated text helpers, the parsers and the small arithmetic helpers.
#include <gtest/gtest.h>

#include <string>

#include "core/arithmetic.h"
#include "core/memory_blocks.h"
#include "core/wide_text.h"

namespace {

// Pins down the results of text comparison, copying, searching and parsing, and of rounding,
// greatest common divisor and byte comparison. Most tests walk a table of inputs and expected
// values. The edge cases carry the contract: signed or unsigned characters, null pointers, where a
// parser stops and how a value wraps.
TEST(WideText, CompareIsUnsignedAndThreeWay) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;
  };
  const Case cases[] = {{u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"abd", u"abc", 1},
                        {u"ab", u"abc", -1}, {u"", u"", 0},        {u"\xFFFF", u"a", 1}};
  for (const Case& c : cases) EXPECT_EQ(qd::CompareWideText(c.a, c.b), c.expected);
}

TEST(WideText, AnsiCompareIsSigned) {
  EXPECT_EQ(qd::CompareAnsiText("abc", "abc"), 0);
  EXPECT_EQ(qd::CompareAnsiText("a", "b"), -1);
  EXPECT_EQ(qd::CompareAnsiText("\xE4", "a"), -1) << "0xE4 is negative as a signed character";
}

TEST(WideText, CompareNAnswersTheDifference) {
  EXPECT_EQ(qd::CompareWideTextN(u"abcx", u"abcy", 3), 0);
  // Unlike CompareWideText, the result is not reduced to -1, 0 or 1.
  EXPECT_EQ(qd::CompareWideTextN(u"abcx", u"abcy", 4), u'x' - u'y');
  EXPECT_EQ(qd::CompareWideTextN(u"ab", u"ab", 10), 0) << "stops at the terminator";
  // The shorter text contributes its terminator: 0 - 98 gives -98, and the count of 10 is never
  // used up.
  EXPECT_EQ(qd::CompareWideTextN(u"a", u"ab", 10), -static_cast<int>(u'b'));
}

TEST(WideText, CopyAppendLengthFind) {
  WCHAR buffer[16];
  // Copy and append return their destination, so calls can be nested.
  EXPECT_EQ(qd::CopyWideText(buffer, u"ab"), buffer);
  EXPECT_EQ(qd::AppendWideText(buffer, u"cd"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  char ansi[8];
  EXPECT_EQ(std::string(qd::CopyAnsiText(ansi, "xyz")), "xyz");
  EXPECT_EQ(qd::GetWideTextLength(nullptr), 0);
  EXPECT_EQ(qd::GetAnsiTextLength(nullptr), 0);
  EXPECT_EQ(qd::GetWideTextLength(u"abcd"), 4);
  EXPECT_EQ(qd::GetAnsiTextLength("ab"), 2);
  const WCHAR* text = u"one two two";
  // The word occurs at 4 and at 8; the first position is returned.
  EXPECT_EQ(qd::FindWideText(text, u"two"), text + 4);
  EXPECT_EQ(qd::FindWideText(text, u"three"), nullptr);
  // The last two matches three letters and then meets the terminator, which must end the search
  // without a hit.
  EXPECT_EQ(qd::FindWideText(text, u"twoo"), nullptr);
}

TEST(WideText, DuplicateOwnsACopy) {
  WCHAR* copy = qd::DuplicateWideText(u"copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"copy");
  // The caller owns the copy and releases it with delete[].
  delete[] copy;
  EXPECT_EQ(qd::DuplicateWideText(nullptr), nullptr);
}

TEST(WideText, EqualsTreatsNullAsEmpty) {
  EXPECT_TRUE(qd::WideTextEquals(nullptr, u""));
  EXPECT_TRUE(qd::WideTextEquals(u"", nullptr));
  EXPECT_TRUE(qd::WideTextEquals(nullptr, nullptr));
  EXPECT_TRUE(qd::WideTextEquals(u"a", u"a"));
  EXPECT_FALSE(qd::WideTextEquals(nullptr, u"a"));
  EXPECT_FALSE(qd::WideTextEquals(u"a", u"b"));
}

TEST(WideText, ParseDecimal) {
  struct Case {
    const char16_t* text;
    int expected;
  };
  // Spaces, tabs and newlines are skipped, a carriage return is not. One sign is accepted and a
  // digit must follow it at once, so "- 12" and "--3" give 0. 4294967296 is 2 to the power of 32
  // and wraps to 0.
  const Case cases[] = {{u" \t-12x", -12}, {u"- 12", 0},   {u"+7", 7},         {u"\n\n42", 42},
                        {u"\r5", 0},       {u"", 0},       {u"12 34", 12},     {u"--3", 0},
                        {u"2147483647", 2147483647},       {u"-2147483648", -2147483647 - 1},
                        {u"4294967296", 0}};  // no overflow check: the value wraps
  for (const Case& c : cases) {
    EXPECT_EQ(qd::ParseDecimalText(c.text), c.expected) << std::string(c.text, c.text + qd::GetWideTextLength(c.text));
  }
}

TEST(WideText, ParseHexTakesLowerCaseOnly) {
  struct Case {
    const char16_t* text;
    unsigned expected;
  };
  // Parsing stops at the first character that is no lower-case hex digit: 1aF gives 1 * 16 + 10 =
  // 26, while 1AF stops after the 1. Eight digits fill all 32 bits.
  const Case cases[] = {{u"1aF", 26}, {u" \t\nff", 255}, {u"1AF", 1}, {u"g", 0}, {u"", 0}, {u"\r1", 0},
                        {u"deadbeef", 0xDEADBEEF}, {u"-1", 0}};
  for (const Case& c : cases) EXPECT_EQ(qd::ParseHexText(c.text), c.expected);
}

TEST(Arithmetic, RoundHalfAwayFromZero) {
  struct Case {
    float value;
    int expected;
  };
  // 0.49999997 is the largest float below one half. Adding 0.5 in float precision would round to
  // 1.0, so simple add-and-truncate would give 1 instead of 0.
  const Case cases[] = {{0.0f, 0},  {0.4f, 0},   {0.5f, 1},   {1.5f, 2},    {2.5f, 3},
                        {-0.5f, -1}, {-2.5f, -3}, {-2.4f, -2}, {0.49999997f, 0}};
  for (const Case& c : cases) EXPECT_EQ(qd::RoundToInt(c.value), c.expected) << c.value;
}

TEST(Arithmetic, GcdOfAbsoluteValues) {
  struct Case {
    int a, b, expected;
  };
  // Zero leaves the absolute value of the other number, and two zeros give 0.
  const Case cases[] = {{12, 18, 6}, {-12, 18, 6}, {12, -18, 6}, {7, 0, 7}, {0, -7, 7}, {0, 0, 0}, {17, 5, 1}};
  for (const Case& c : cases) EXPECT_EQ(qd::ComputeGcd(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(Arithmetic, BytesDiffer) {
  // The texts differ at index 3 only, so a length of 3 misses the difference and 4 finds it.
  // Length 0 counts as equal.
  const char a[] = "abcdef";
  const char b[] = "abcxef";
  EXPECT_EQ(qd::BytesDiffer(a, b, 3), 0);
  EXPECT_EQ(qd::BytesDiffer(a, b, 4), 1);
  EXPECT_EQ(qd::BytesDiffer(a, b, 0), 0);
}

}  // namespace
