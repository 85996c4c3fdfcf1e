// Hue, saturation and luminance against red, green and blue, both ways.
#include <gtest/gtest.h>

#include "dialogs/colour_chooser.h"
#include "dialogs/colour_conversion.h"

namespace {

// Fixed pairs, pure greys and the whole basic palette check the two conversions against each
// other. Red, green and blue run from 0 to 255, hue, saturation and luminance from 0 to 240.
TEST(ColourConversion, KnownColoursBothWays) {
  const struct {
    int r, g, b, h, s, l;
  } cases[] = {
      {128, 128, 128, 160, 0, 120},  // grey: hue 160 by convention
      {255, 0, 0, 0, 240, 120},      // pure red
      {0, 255, 0, 80, 240, 120},
      {0, 0, 255, 160, 240, 120},
      {255, 255, 255, 160, 0, 240},
      {0, 0, 0, 160, 0, 0},
  };
  for (const auto& c : cases) {
    int h = -1, s = -1, l = -1;
    qd::RgbToHls(c.r, c.g, c.b, &h, &s, &l);
    EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(l, c.l);
    // A grey has no hue to bring back; the next test covers that direction.
    if (c.s == 0) continue;
    int r = -1, g = -1, b = -1;
    qd::HlsToRgb(c.h, c.s, c.l, &r, &g, &b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

TEST(ColourConversion, GreyLevelsComeFromLuminanceAlone) {
  for (int l : {0, 60, 120, 240}) {
    int r = 0, g = 0, b = 0;
    qd::HlsToRgb(37, 0, l, &r, &g, &b);
    // This is l * 255 / 240 rounded half up: for 60, 15300 / 240 is 63 with remainder 180, so 64
    // is expected.
    EXPECT_EQ(r, l * 255 / 240 + (l * 255 % 240 >= 120 ? 1 : 0));
    EXPECT_EQ(g, r);
    EXPECT_EQ(b, r);
  }
}

TEST(ColourConversion, EveryBasicColourSurvivesTheRoundTripClosely) {
  for (COLORREF colour : qd::kBasicColours) {
    int h = 0, s = 0, l = 0;
    qd::RgbToHls(GetRValue(colour), GetGValue(colour), GetBValue(colour), &h, &s, &l);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 240);
    EXPECT_LE(s, 240);
    EXPECT_LE(l, 240);
    int r = 0, g = 0, b = 0;
    // Hue is a circle, so 240 is passed as 0. Rounding on both ways costs a little, hence the
    // tolerance of 3.
    qd::HlsToRgb(h % 240, s, l, &r, &g, &b);
    EXPECT_NEAR(r, GetRValue(colour), 3) << std::hex << colour;
    EXPECT_NEAR(g, GetGValue(colour), 3) << std::hex << colour;
    EXPECT_NEAR(b, GetBValue(colour), 3) << std::hex << colour;
  }
}

}  // namespace
