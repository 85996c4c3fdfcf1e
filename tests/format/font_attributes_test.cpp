// The attribute word over a list of fonts: reading with mixed answers, requests in the
// internal form, and the public forms.
#include <gtest/gtest.h>

#include <vector>

#include "format/char_format_ops.h"
#include "format/font_attributes.h"

namespace qd {
namespace {

// Builds small font lists in memory, sends them through the attribute word in both directions, and
// checks the word or the changed fonts. Reading folds the fonts into one internal word and turns
// that into the public form; applying splits a public request into an internal word and a toggle
// flag, then writes to the fonts in place. In a public answer a value bit such as 0x04 for bold
// has a partner, 0x400, that reports a mixed list. The last test covers the pairwise merge of
// signed values.
LOGFONTW Font(LONG weight, BYTE italic = 0, BYTE underline = 0, BYTE strike = 0) {
  LOGFONTW f = {};
  f.lfHeight = -240;
  f.lfWeight = weight;
  f.lfItalic = italic;
  f.lfUnderline = underline;
  f.lfStrikeOut = strike;
  return f;
}

uint32_t ReadPublic(const std::vector<LOGFONTW>& fonts) {
  return FontAttributesToPublic(ReadFontAttributes(fonts.data(), static_cast<int>(fonts.size())));
}

// The toggle flag travels beside the word because the internal form has no room for it: public
// 0x8000 means toggle, while internal 0x8000 belongs to the attribute whose public bits are
// 0x10000 and 0x20000.
void ApplyPublic(std::vector<LOGFONTW>* fonts, uint32_t request) {
  bool toggle = false;
  const uint16_t internal = FontAttributesFromPublic(request, &toggle);
  ApplyFontAttributes(fonts->data(), static_cast<int>(fonts->size()), internal, toggle);
}

TEST(FontAttributes, BoldMeansWeightSevenHundredExactly) {
  // Weights 600 and 400 differ, so bold reads mixed although neither font is bold. The mask keeps
  // the other attribute bits out of the comparison.
  EXPECT_EQ(ReadPublic({Font(600), Font(400)}) & (0x04 | 0x400), 0x400u) << "mixed bold without bold";
  EXPECT_EQ(ReadPublic({Font(600)}), 1u) << "neither normal nor bold";
  EXPECT_EQ(ReadPublic({Font(400)}), 0x02u) << "normal";
  EXPECT_EQ(ReadPublic({Font(700), Font(700, 1)}) & 0xFFFF, 0x04u | 0x800u);
  EXPECT_EQ(ReadPublic({Font(-1)}) & 0x400, 0x400u) << "an undefined weight reads mixed";
  EXPECT_EQ(ReadPublic({Font(400, 0, 255)}) & 0xD000u, 0xD000u) << "undefined underline: every kind mixed";
  EXPECT_EQ(ReadPublic({Font(400, 0, 255)}) & 0x20000u, 0x20000u);
}

TEST(FontAttributes, RequestsOverAHalfBoldSelection) {
  // The starting list has one font at 700 and one at 400, so bold is mixed before each request.
  // The weights are those expected afterwards, in font order.
  const struct {
    uint32_t request;
    LONG weights[2];
  } cases[] = {
      {0x04, {700, 700}},    // bold: all bold
      {0x400, {400, 400}},   // bold given without its value: no bold anywhere
      {0x8004, {700, 700}},  // toggle: mixed counts as off
      {0x02, {400, 400}},    // normal removes every attribute
  };
  for (const auto& c : cases) {
    // The list is rebuilt for each case because applying a request changes the fonts.
    std::vector<LOGFONTW> fonts = {Font(700, 1), Font(400, 0, 1)};
    ApplyPublic(&fonts, c.request);
    EXPECT_EQ(fonts[0].lfWeight, c.weights[0]) << std::hex << c.request;
    EXPECT_EQ(fonts[1].lfWeight, c.weights[1]) << std::hex << c.request;
    if (c.request != 0x02) {
      EXPECT_EQ(fonts[0].lfItalic, 1) << "attributes not named stay per font";
      EXPECT_EQ(fonts[1].lfUnderline, 1);
    } else {
      EXPECT_EQ(fonts[0].lfItalic, 0);
      EXPECT_EQ(fonts[1].lfUnderline, 0);
    }
  }
  std::vector<LOGFONTW> fonts = {Font(700), Font(400)};
  ApplyPublic(&fonts, 0x04);
  const uint32_t read = ReadPublic(fonts);
  EXPECT_TRUE(read & 0x04);
  EXPECT_FALSE(read & 0x400);
}

TEST(FontAttributes, UnderlineKindsReplaceEachOther) {
  std::vector<LOGFONTW> single = {Font(400, 0, 1)};
  ApplyPublic(&single, 0x40);
  EXPECT_EQ(single[0].lfUnderline, 2) << "double only";
  std::vector<LOGFONTW> plain = {Font(400)};
  // Words only modifies an existing line: byte 0 stays 0 here, while byte 1 below becomes 1 | 4 =
  // 5.
  ApplyPublic(&plain, 0x80);
  EXPECT_EQ(plain[0].lfUnderline, 0) << "words only without a line draws nothing";
  std::vector<LOGFONTW> words = {Font(400, 0, 1)};
  ApplyPublic(&words, 0x80);
  EXPECT_EQ(words[0].lfUnderline, 1 | 4);
  std::vector<LOGFONTW> flagged = {Font(400, 0, 255)};
  ApplyPublic(&flagged, 0x10000);
  EXPECT_EQ(flagged[0].lfUnderline, 8) << "an undefined byte counts as 0";
}

TEST(FontAttributes, PublicFormsRoundTrip) {
  bool toggle = false;
  EXPECT_EQ(FontAttributesFromPublic(0x200 | 0x80, &toggle), 0x4000 | 0x40);
  EXPECT_FALSE(toggle);
  // Public 0x100 leaves no trace in the internal word, and 0x8000 comes out only through the
  // toggle flag.
  EXPECT_EQ(FontAttributesFromPublic(0x8000 | 0x100 | 0x30000, &toggle), 0x80 | 0x8000);
  EXPECT_TRUE(toggle);
  EXPECT_EQ(FontAttributesToPublic(0), 1u);
  EXPECT_EQ(FontAttributesToPublic(0x80 | 0x8000 | 0x02), 0x04u | 0x10000u | 0x20000u);
  // These words go through the read form, where 0x8000 is a mixed bit. The request form uses that
  // bit for toggle, so a read answer needs its own way back.
  for (uint16_t word : {0x0002, 0x0204, 0x8080, 0x7F7F}) {
    EXPECT_EQ(FontAttributesFromReadAnswer(FontAttributesToPublic(word)), word);
  }
}

TEST(FontAttributes, DialogRequestAlsoRemovesAttributes) {
  // The dialog left italic only; replaying its record on bold italic text must drop bold.
  const int32_t request = AttributeRequestFromWord(attr::kItalic);
  std::vector<LOGFONTW> fonts = {Font(700, 1)};
  ApplyPublic(&fonts, static_cast<uint32_t>(request));
  EXPECT_EQ(fonts[0].lfWeight, 400);
  EXPECT_EQ(fonts[0].lfItalic, 1);
  // A mixed attribute is not given, so each font keeps its own.
  const int32_t mixed = AttributeRequestFromWord(static_cast<uint16_t>(attr::kBold << 8));
  EXPECT_EQ(mixed & 0x400, 0);
  std::vector<LOGFONTW> two = {Font(700), Font(400)};
  ApplyPublic(&two, static_cast<uint32_t>(mixed));
  EXPECT_EQ(two[0].lfWeight, 700);
  EXPECT_EQ(two[1].lfWeight, 400);
}

TEST(CharFormatOps, MixedSignedValues) {
  // Unequal values keep only their common sign: 0x7FFF for two positives, 0x8001 for two
  // negatives, 0x8000 when the signs differ or one value is zero.
  const struct {
    int16_t a, b, expected;
  } cases[] = {{40, 100, 0x7FFF}, {-40, -100, static_cast<int16_t>(0x8001)}, {40, -40, static_cast<int16_t>(0x8000)},
               {40, 40, 40},      {0, 40, static_cast<int16_t>(0x8000)}};
  for (const auto& c : cases) EXPECT_EQ(CombineSigned(c.a, c.b), c.expected) << c.a << " " << c.b;
  // Once a merge has reached 0x8000 it stays there, so a later value cannot bring back a sign.
  EXPECT_EQ(CombineSigned(static_cast<int16_t>(0x8000), 5), static_cast<int16_t>(0x8000));
}

}  // namespace
}  // namespace qd
