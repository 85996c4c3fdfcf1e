// The start number in each number style: the Roman grammar, letters, decimals, saturation.
#include <gtest/gtest.h>

#include "dialogs/start_number_text.h"

namespace {

// When readable is false the value is not compared, so the 0 in those rows is a filler.
struct Case {
  const char16_t* text;
  int style;
  bool readable;
  int value;
};

TEST(StartNumberText, ReadsEachStyleAndRefusesWhatItsGrammarDoesNotAllow) {
  // Letters count in base 26 without a zero: zz is 26 * 26 + 26 = 702 and aa is 26 + 1 = 27.
  // Leading blanks are skipped but a trailing one is refused, empty text reads as 0, and 70000
  // saturates at 65535.
  const Case cases[] = {
      {u"CCXC", 6, true, 290},     {u"MMMCMXCIX", 6, true, 3999}, {u"IIII", 6, false, 0},  {u"VX", 6, false, 0},
      {u"IC", 6, false, 0},        {u"iv", 7, true, 4},           {u"IV", 6, true, 4},     {u"iv", 6, true, 4},
      {u" \t\nXL", 6, true, 40},   {u"XL ", 6, false, 0},         {u"zz", 4, true, 702},   {u"ZZ", 5, true, 702},
      {u"aa", 4, true, 27},        {u"a1", 4, false, 0},          {u"70000", 3, true, 0xFFFF},
      {u"65534", 0, true, 65534},  {u"  12", 3, true, 12},        {u"1a", 3, false, 0},    {u"", 6, true, 0},
      {u"   ", 4, true, 0},        {u"-3", 3, false, 0},
  };
  for (const Case& c : cases) {
    const qd::StartNumber read = qd::ReadStartNumber(c.text, c.style);
    EXPECT_EQ(read.readable, c.readable) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    if (c.readable) {
      EXPECT_EQ(read.value, c.value);
    }
  }
}

TEST(StartNumberText, ShowsTheNumberInItsStyleAndNothingForZero) {
  EXPECT_EQ(qd::FormatStartNumber(290, 6), u"CCXC");
  EXPECT_EQ(qd::FormatStartNumber(4, 7), u"iv");
  EXPECT_EQ(qd::FormatStartNumber(702, 4), u"zz");
  // 28 is 26 + 2, hence A followed by B.
  EXPECT_EQ(qd::FormatStartNumber(28, 5), u"AB");
  EXPECT_EQ(qd::FormatStartNumber(12, 0), u"12");
  // Zero gives empty text, which ReadStartNumber turns back into 0.
  EXPECT_EQ(qd::FormatStartNumber(0, 3), u"");
}

}  // namespace
