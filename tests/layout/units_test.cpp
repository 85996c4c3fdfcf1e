// Twips and pixels: exact values, round trips over resolutions and zooms, saturation, and the
// rectangle helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "layout/units.h"
#include "qdwin/windows.h"

namespace {

// Pins down the arithmetic between twips and pixels, where a pixel is 144000 / (dpi * zoom) twips,
// and two helpers that scale and move rectangles. Tables of this type hold exact results for both
// directions, with the value in the source unit and expected in the target unit. Loops over
// resolutions and zooms then check properties that need no table: round trips, signs and order.
// The conversions round to the nearest unit, while the rectangle scaling cuts towards zero.
struct Conversion {
  int32_t value;
  int32_t dpi;
  int32_t zoom;
  int32_t expected;
};

TEST(TwipsToPixels, KnownValues) {
  // The result is value * dpi * zoom / 144000, so 1440 at 100 dpi and zoom 150 gives 150. For 600
  // at 110 dpi and zoom 32767 the product is 2162622000, already beyond a signed 32-bit integer,
  // and the quotient rounds to 15018. A dpi or zoom of zero yields 0.
  const Conversion cases[] = {
      {15, 96, 100, 1},
      {1440, 96, 100, 96},
      {1440, 100, 150, 150},
      {-15, 96, 100, -1},
      {0x7FFFFFFF, 150, 100, 223696213},
      {600, 110, 32767, 15018},       // the wide path rounds exactly, not 14745
      {-600, 110, 32767, -15018},
      {0x7FFFFFFF, 96, 32767, INT_MAX},  // saturates
      {INT_MIN, 96, 32767, INT_MIN},
      {INT_MIN, 96, 100, -143165577},
      {INT_MIN, 110, 100, -164043890},
      {720, 110, 100, 55},
      {100, 0, 100, 0},
      {100, 96, 0, 0},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(qd::TwipsToPixels(c.value, c.dpi, c.zoom), c.expected)
        << c.value << " twips at " << c.dpi << " dpi, zoom " << c.zoom;
  }
}

TEST(PixelsToTwips, KnownValues) {
  // The inverse is value * 144000 / (dpi * zoom): 1 pixel at 110 dpi is 13.09 twips and becomes
  // 13. Results beyond 32 bits stop at INT_MAX or INT_MIN, and a zero dpi or negative zoom yields
  // 0.
  const Conversion cases[] = {
      {1, 96, 100, 15},        {96, 96, 100, 1440},     {-1, 96, 100, -15},
      {150, 100, 150, 1440},   {1, 110, 100, 13},       {INT_MAX, 96, 10, INT_MAX},
      {INT_MIN, 96, 100, INT_MIN}, {10, 0, 100, 0},     {10, 96, -5, 0},
  };
  for (const Conversion& c : cases) {
    EXPECT_EQ(qd::PixelsToTwips(c.value, c.dpi, c.zoom), c.expected)
        << c.value << " pixels at " << c.dpi << " dpi, zoom " << c.zoom;
  }
}

constexpr int32_t kResolutions[] = {72, 96, 110, 120, 600};
constexpr int32_t kZooms[] = {10, 100, 150, 400, 32767};

TEST(Units, TwipsRoundTripWithinOnePixel) {
  for (int32_t dpi : kResolutions) {
    for (int32_t zoom : kZooms) {
      const double pixel_in_twips = 144000.0 / (double(dpi) * zoom);
      // Rounding to whole pixels can lose part of a pixel, which is 15 twips at 96 dpi and zoom
      // 100 but 200 at 72 dpi and zoom 10. Where a pixel is smaller than a twip, one twip is still
      // allowed for rounding.
      const int64_t tolerance = pixel_in_twips < 1 ? 1 : int64_t(pixel_in_twips);
      for (int32_t twips : {0, 1, 7, 14, 15, 16, 599, 600, 1439, 1440, 2881, 99999, 1234567, -1, -600, -77777}) {
        const int32_t pixels = qd::TwipsToPixels(twips, dpi, zoom);
        const int32_t back = qd::PixelsToTwips(pixels, dpi, zoom);
        EXPECT_LE(std::llabs(int64_t{back} - twips), tolerance)
            << twips << " twips at " << dpi << " dpi, zoom " << zoom << " -> " << pixels << " -> " << back;
      }
    }
  }
}

TEST(Units, PixelsRoundTripExactlyWhereAPixelIsAtLeastOneTwip) {
  int checked = 0;
  for (int32_t dpi : kResolutions) {
    for (int32_t zoom : kZooms) {
      // Beyond this product a pixel is less than a twip, so several pixels share one twip value
      // and cannot all come back.
      if (int64_t{dpi} * zoom > 144000) continue;
      for (int32_t pixels = -3000; pixels <= 3000; ++pixels) {
        ASSERT_EQ(qd::TwipsToPixels(qd::PixelsToTwips(pixels, dpi, zoom), dpi, zoom), pixels)
            << pixels << " pixels at " << dpi << " dpi, zoom " << zoom;
      }
      ++checked;
    }
  }
  // Keeps the filter above from emptying the test unnoticed; 19 of the 25 pairs pass it.
  EXPECT_GE(checked, 10);
}

TEST(Units, ExtremeInputsStayDefinedAndMonotonic) {
  // Run under UBSan: every path with the largest magnitudes.
  for (int32_t dpi : {1, 72, 96, 110, 600, 144000, INT_MAX}) {
    // With all three factors at INT_MAX the product needs about 93 bits, too many even for 64-bit
    // arithmetic.
    for (int32_t zoom : {1, 10, 100, 400, 32767, INT_MAX}) {
      const int32_t high = qd::TwipsToPixels(INT_MAX, dpi, zoom);
      const int32_t low = qd::TwipsToPixels(INT_MIN, dpi, zoom);
      EXPECT_GE(high, 0);
      EXPECT_LE(low, 0);
      // Equality has to be allowed, since both values may have saturated at INT_MAX.
      EXPECT_GE(high, qd::TwipsToPixels(INT_MAX / 2, dpi, zoom));
      EXPECT_GE(qd::PixelsToTwips(INT_MAX, dpi, zoom), 0);
      EXPECT_LE(qd::PixelsToTwips(INT_MIN, dpi, zoom), 0);
    }
  }
}

TEST(ScaleRectByRatio, ScalesAndFlagsCoordinatesOutOfRange) {
  struct Case {
    RECT rect;
    int32_t a, b;
    RECT expected;
    bool in_range;
  };
  // Each coordinate becomes value * a / b cut towards zero: 41 * 3 / 2 gives 61, and -10 * 100 /
  // 150 gives -6. One that does not fit becomes INT_MAX while the others are still scaled, and a
  // zero divisor marks all four. A result of INT_MIN counts as out of range as well.
  const Case cases[] = {
      {{10, 20, 30, 41}, 3, 2, {15, 30, 45, 61}, true},
      {{-10, -20, 30, 40}, 100, 150, {-6, -13, 20, 26}, true},
      {{INT_MAX, 1, 2, 3}, 2, 1, {INT_MAX, 2, 4, 6}, false},
      {{INT_MIN, 1, 2, 3}, 1, 1, {INT_MAX, 1, 2, 3}, false},  // the wrap marker itself
      {{INT_MIN, 0, 0, 0}, -1, 1, {INT_MAX, 0, 0, 0}, false},
      {{1, 2, 3, 4}, 1, 0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false},
  };
  for (const Case& c : cases) {
    RECT rect = c.rect;
    RECT* result = qd::ScaleRectByRatio(&rect, c.a, c.b);
    // A null result only reports the range failure. The rectangle has been written by then, so its
    // coordinates are compared in both cases.
    EXPECT_EQ(result != nullptr, c.in_range);
    if (result) {
      EXPECT_EQ(result, &rect);
    }
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

TEST(ClampRectToRange, MovesWithoutResizing) {
  struct Case {
    RECT rect;
    RECT expected;
  };
  // Both edges of an axis move by the same amount: 31000 to 33000 exceeds the limit by 1000 and
  // becomes 30000 to 32000. A rectangle 80000 wide cannot fit into 64000, so its left edge stays
  // outside at -48000.
  const Case cases[] = {
      {{-100, -100, 100, 100}, {-100, -100, 100, 100}},
      {{31000, 0, 33000, 50}, {30000, 0, 32000, 50}},
      {{-33000, 0, -31000, 50}, {-32000, 0, -30000, 50}},
      {{0, 40000, 10, 40100}, {0, 31900, 10, 32000}},
      {{0, INT_MIN, 10, INT_MIN + 10}, {0, -32000, 10, -31990}},
      {{-40000, 0, 40000, 10}, {-48000, 0, 32000, 10}},  // too wide: the right edge wins
  };
  for (const Case& c : cases) {
    RECT rect = c.rect;
    qd::ClampRectToRange(&rect, 32000, 32000);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

}  // namespace
