// Twips and pixels. All arithmetic in 64 bits on the magnitude, the sign restored at the end.
#include "layout/units.h"

#include <cstdint>
#include <limits>

#include "core/editor_instance.h"
#include "qdwin/gdi.h"

namespace qd {

namespace {

// Converts lengths between twips and pixels and builds the rectangle helpers on top. The two
// scalar conversions take the magnitude, round it to the nearest in wide unsigned arithmetic and
// give it to WithSign, so a length and its negative round alike. Results go back to 32 bits
// through SaturateToInt32, except in ScaleRectByRatio, which has its own range test and reports a
// failure.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

// Widening before the negation lets -2147483648 become 2147483648, which int32 cannot hold.
uint64_t Magnitude(int32_t value) { return value < 0 ? uint64_t(-int64_t{value}) : uint64_t(value); }

int32_t WithSign(uint64_t magnitude, bool negative) {
  // The cap of 2^31 keeps the cast below in range and still lets a negative result reach
  // -2147483648; a positive one saturates to 2147483647.
  if (magnitude > uint64_t(kInt32Max) + 1) magnitude = uint64_t(kInt32Max) + 1;
  const int64_t value = static_cast<int64_t>(magnitude);
  return SaturateToInt32(negative ? -value : value);
}

// Rounds half away from zero, as MulDiv does.
int64_t RoundedDivide(int64_t numerator, int64_t denominator) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const uint64_t n = numerator < 0 ? uint64_t(-numerator) : uint64_t(numerator);
  const uint64_t d = denominator < 0 ? uint64_t(-denominator) : uint64_t(denominator);
  // The denominator must not be 0. For -7 by 2 this gives (7 + 1) / 2 = 4, returned as -4.
  const int64_t q = static_cast<int64_t>((n + d / 2) / d);
  return negative ? -q : q;
}

}  // namespace

int32_t SaturateToInt32(int64_t value) {
  if (value > kInt32Max) return static_cast<int32_t>(kInt32Max);
  if (value < kInt32Min) return static_cast<int32_t>(kInt32Min);
  return static_cast<int32_t>(value);
}

int32_t PixelsToTwips(int32_t pixels, int32_t dpi, int32_t zoom) {
  if (dpi <= 0 || zoom <= 0) return 0;
  const uint64_t p = Magnitude(pixels);
  const uint64_t d = uint64_t(dpi);
  const uint64_t z = uint64_t(zoom);
  // One pixel at 96 dpi and zoom 150 is 15 twips at zoom 100, then (1500 + 75) / 150 = 10. The
  // rounding happens twice, so merging the two divisions could change results.
  const uint64_t at_zoom_100 = (p * kTwipsPerInch + d / 2) / d;
  return WithSign((at_zoom_100 * 100 + z / 2) / z, pixels < 0);
}

int32_t TwipsToPixels(int32_t twips, int32_t dpi, int32_t zoom) {
  if (dpi <= 0 || zoom <= 0) return 0;
  const uint64_t t = Magnitude(twips);
  const uint64_t d = uint64_t(dpi);
  const uint64_t z = uint64_t(zoom);
  uint64_t pixels = 0;
  // At 96 dpi q is 1500, so 1440 twips at zoom 100 give 0 whole steps plus (144000 + 750) / 1500 =
  // 96 pixels. The split also keeps the products within 64 bits.
  if (kTwipsPerInchAtZoom % dpi == 0) {
    // Splitting off whole steps of q keeps small products exact for the common resolutions.
    const uint64_t q = uint64_t(kTwipsPerInchAtZoom / dpi);
    pixels = z * (t / q) + (z * (t % q) + q / 2) / q;
  } else {
    // One rounding formula for every size; the triple product may pass 2^64 for extreme
    // resolutions, so it is taken in 128 bits.
    __extension__ using Wide = unsigned __int128;
    const Wide product = Wide{t} * z * d + kTwipsPerInchAtZoom / 2;
    const Wide quotient = product / kTwipsPerInchAtZoom;
    pixels = quotient > Wide{UINT64_MAX} ? UINT64_MAX : static_cast<uint64_t>(quotient);
  }
  return WithSign(pixels, twips < 0);
}

void ClientRectToTwips(RECT* rect, const CEditorInstance* instance, int32_t dpi_x, int32_t dpi_y) {
  const int32_t zoom = instance->zoom;
  const int64_t x_denominator = int64_t{dpi_x} * zoom;
  const auto to_twips_x = [&](LONG x) -> LONG {
    // Guards the division; the result is then 0, without the scroll position.
    if (x_denominator <= 0) return 0;
    const int64_t twips = RoundedDivide(int64_t{x} * kTwipsPerInchAtZoom, x_denominator);
    return SaturateToInt32(twips + instance->scroll_x);
  };
  rect->left = to_twips_x(rect->left);
  rect->right = to_twips_x(rect->right);
  rect->top = PixelsToTwips(rect->top, dpi_y, zoom);
  rect->bottom = PixelsToTwips(rect->bottom, dpi_y, zoom);
}

RECT* ScaleRectByRatio(RECT* rect, int32_t a, int32_t b) {
  bool in_range = true;
  const auto scale = [&](LONG& coordinate) {
    const int64_t scaled = b == 0 ? kInt32Min : int64_t{coordinate} * a / b;
    if (scaled <= kInt32Min || scaled > kInt32Max) {
      coordinate = static_cast<LONG>(kInt32Max);
      in_range = false;
    } else {
      coordinate = static_cast<LONG>(scaled);
    }
  };
  scale(rect->left);
  scale(rect->top);
  scale(rect->right);
  scale(rect->bottom);
  return in_range ? rect : nullptr;
}

namespace {

void ClampAxis(LONG& low, LONG& high, int32_t limit) {
  int64_t shift = 0;
  // The high edge wins when the rectangle is larger than the range: -300 to 150 with limit 100
  // moves by -50 to -350 to 100, and its low edge stays outside.
  if (high > limit) {
    shift = int64_t{limit} - high;
  } else if (low < -int64_t{limit}) {
    shift = -int64_t{limit} - low;
  }
  low = SaturateToInt32(low + shift);
  high = SaturateToInt32(high + shift);
}

}  // namespace

void ClampRectToRange(RECT* rect, int32_t limit_x, int32_t limit_y) {
  ClampAxis(rect->left, rect->right, limit_x);
  ClampAxis(rect->top, rect->bottom, limit_y);
}

int32_t LogicalToDeviceWidth(HDC dc, int32_t width) {
  // Subtracting two mapped points cancels the window and viewport origins.
  POINT points[2] = {{0, 0}, {width, 0}};
  LPtoDP(dc, points, 2);
  return SaturateToInt32(int64_t{points[1].x} - points[0].x);
}

int32_t LogicalToDeviceHeight(HDC dc, int32_t height) {
  // The sign is kept, so a mapping whose y axis points up gives a negative height for a positive
  // input.
  POINT points[2] = {{0, 0}, {0, height}};
  LPtoDP(dc, points, 2);
  return SaturateToInt32(int64_t{points[1].y} - points[0].y);
}

}  // namespace qd
