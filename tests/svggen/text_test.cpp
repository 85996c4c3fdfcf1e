// Text: font attributes, exact character positions from advances, the width percentage
// as a transform that keeps those positions, text roles, and scripts that keep their
// shaping.
#include <cmath>

#include "svg_test_support.h"

namespace svgtest {
namespace {

// Counts UTF-16 units, so a surrogate pair counts as two.
INT Length(const std::u16string& text) { return static_cast<INT>(text.size()); }

// A negative height counts by its magnitude, -280 giving 280, and a height of 0 leaves the size
// out. Each case has its own document, so no font carries over from the one before.
TEST(SvgText, FontAttributesFollowTheFont) {
  struct Case {
    INT height;
    BOOL italic, bold;
    const char *size, *style, *weight;
  } cases[] = {
      {240, FALSE, FALSE, "240", "", ""},
      {-280, FALSE, TRUE, "280", "", "bold"},
      {200, TRUE, FALSE, "200", "italic", ""},
      {0, TRUE, TRUE, "", "italic", "bold"},
  };
  for (const Case& c : cases) {
    Document doc;
    ASSERT_TRUE(SVG_SetFont(doc, u"Times New Roman", 15, c.height, c.italic, c.bold));
    ASSERT_TRUE(SVG_DrawText(doc, u"Hi", 2, Point(0, 0), nullptr, 100));
    Parsed svg(CloseText(doc));
    ASSERT_TRUE(svg.Ok());
    EXPECT_EQ(svg.Value("//s:text/@font-family"), "'Times New Roman'");
    EXPECT_EQ(svg.Value("//s:text/@font-size"), c.size) << c.height;
    EXPECT_EQ(svg.Value("//s:text/@font-style"), c.style);
    EXPECT_EQ(svg.Value("//s:text/@font-weight"), c.weight);
    EXPECT_EQ(svg.Value("//s:text/@xml:space"), "preserve");
  }
}

TEST(SvgText, AdvancesPlaceEveryCharacter) {
  Document doc;
  const std::u16string text = u"A b\U0001D11Ec";  // a surrogate pair is one character
  // There is one advance for each UTF-16 unit, six in all; the 0 belongs to the second half of the
  // surrogate pair.
  const INT advances[] = {100, 50, 90, 120, 0, 80};
  ASSERT_TRUE(SVG_SetFill(doc, 128, 10, 20, 30));
  ASSERT_TRUE(SVG_DrawTextEx(doc, text.data(), Length(text), Point(1000, 500), advances, 100, nullptr));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  // The positions are running sums from 1000: after 100, 50 and 90 the pair stands at 1240, and
  // after 120 + 0 the last letter at 1360. The final 80 places nothing.
  EXPECT_EQ(Numbers(svg.Value("//s:text/@x")), (std::vector<double>{1000, 1100, 1150, 1240, 1360}));
  EXPECT_EQ(svg.Value("//s:text/@y"), "500");
  EXPECT_EQ(svg.Value("//s:text/@fill"), "#0a141e");
  EXPECT_NEAR(std::stod(svg.Value("//s:text/@fill-opacity")), 128 / 255.0, 1e-4);
  // At 100 percent no transform may be written.
  EXPECT_EQ(svg.Value("//s:text/@transform"), "");
}

TEST(SvgText, WidthPercentageStretchesGlyphsButKeepsPositions) {
  Document doc;
  const INT advances[] = {100, 100, 100};
  ASSERT_TRUE(SVG_DrawTextEx(doc, u"abc", 3, Point(1000, 500), advances, 50, nullptr));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  // Skips the seven characters of "matrix("; Numbers stops by itself at the closing bracket.
  std::vector<double> m = Numbers(svg.Value("//s:text/@transform").substr(7));
  ASSERT_EQ(m.size(), 6u);
  EXPECT_DOUBLE_EQ(m[0], 0.5);
  std::vector<double> xs = Numbers(svg.Value("//s:text/@x"));
  ASSERT_EQ(xs.size(), 3u);
  const double expected[] = {1000, 1100, 1200};
  // The horizontal scale squeezes positions as well as glyphs, so the x values must make up for
  // it. With an offset m[4] of 500, for example, they would be 1000, 1200 and 1400: 0.5 * 1200 +
  // 500 = 1100.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(m[0] * xs[i] + m[4], expected[i], 1e-3) << i;
}

// A separate x for each letter would split the word and break the joining of its letters. So only
// the start is given, and the advances survive as a total length: 90 + 60 + 80 + 70 + 40 = 340.
TEST(SvgText, JoiningScriptsKeepOnePositionAndTheirWidth) {
  Document doc;
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";
  const INT advances[] = {90, 60, 80, 70, 40};
  ASSERT_TRUE(SVG_DrawTextEx(doc, arabic.data(), Length(arabic), Point(300, 400), advances, 100, nullptr));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Value("//s:text/@x"), "300");
  EXPECT_EQ(svg.Value("//s:text/@textLength"), "340");
  EXPECT_EQ(svg.Value("//s:text"), ToUtf8(arabic));
}

TEST(SvgText, RolesAreMarkedAndEmptyTextDrawsNothing) {
  // Role 9 has no class of its own and must come out unmarked, like role 0.
  const struct { WORD role; const char* cls; } cases[] = {
      {0, ""}, {1, "added-hyphen"}, {2, "optional-hyphen"}, {4, "list-label"}, {5, "tab-leader"}, {9, ""}};
  for (auto& c : cases) {
    Document doc;
    SVG_TEXTOPTIONS options{};
    options.role = c.role;
    ASSERT_TRUE(SVG_DrawTextEx(doc, u"-", 1, Point(0, 0), nullptr, 100, &options));
    // The empty text is accepted, but the count of one below shows that only the hyphen was drawn.
    ASSERT_TRUE(SVG_DrawTextEx(doc, u"", 0, Point(0, 0), nullptr, 100, &options));
    Parsed svg(CloseText(doc));
    ASSERT_TRUE(svg.Ok());
    EXPECT_EQ(svg.Count("//s:text"), 1u);
    EXPECT_EQ(svg.Value("//s:text/@class"), c.cls) << c.role;
  }
}

}  // namespace
}  // namespace svgtest
