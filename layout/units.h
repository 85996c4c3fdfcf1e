// Twips and pixels: the arithmetic between the document's twips (1440 per inch, at zoom 100)
// and device pixels at a resolution and a zoom percent, and the rectangle helpers built on it.
//
// A length of t twips is t * dpi * zoom / 144000 pixels. Every product and difference is
// taken in 64 bits and saturated to the 32-bit range, so no input is undefined behaviour.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int32_t kTwipsPerInch = 1440;
constexpr int32_t kTwipsPerInchAtZoom = 144000;  // 1440 twips * zoom 100

// Rounded to the nearest, first to twips at zoom 100, then by 100 / zoom; the sign of pixels
// is restored afterwards. 0 for a resolution or zoom that is not positive.
[[nodiscard]] int32_t PixelsToTwips(int32_t pixels, int32_t dpi, int32_t zoom);
// Rounded to the nearest with the sign restored. 0 for a resolution or zoom that is not positive.
[[nodiscard]] int32_t TwipsToPixels(int32_t twips, int32_t dpi, int32_t zoom);

// The 32-bit range, for results computed in 64 bits.
[[nodiscard]] int32_t SaturateToInt32(int64_t value);

// Converts a client rectangle to document twips in place: x through a rounding multiply and
// divide by dpi * zoom, y through PixelsToTwips; the horizontal scroll position is added to x.
void ClientRectToTwips(RECT* rect, const CEditorInstance* instance, int32_t dpi_x, int32_t dpi_y);

// Every coordinate becomes coordinate * a / b, truncating. A coordinate that leaves the 32-bit
// range (or is exactly -2147483648) is stored as 2147483647 and the call answers null; the
// other coordinates are still scaled. b = 0 counts as out of range for every coordinate.
RECT* ScaleRectByRatio(RECT* rect, int32_t a, int32_t b);

// Moves (never resizes) the rectangle into -limit .. +limit on each axis: first so that the
// right (bottom) edge is not beyond the limit, else so that the left (top) edge is not below it.
void ClampRectToRange(RECT* rect, int32_t limit_x, int32_t limit_y);

// The device length of a logical length under the DC's current mapping.
[[nodiscard]] int32_t LogicalToDeviceWidth(HDC dc, int32_t width);
[[nodiscard]] int32_t LogicalToDeviceHeight(HDC dc, int32_t height);

}  // namespace qd
