// The conversions keep the chooser's exact rounding: channels trunc(255 f + 0.5), hue
// trunc(240 sector / 6 + 0.5), luminance through MulDiv.
#include "dialogs/colour_conversion.h"

#include <algorithm>
#include <cmath>

#include "qdwin/kernel.h"

namespace qd {
namespace {

// The two outer channels are asked for at a third of a turn either side of the hue, so for hue 0
// to 240 t leaves the range 0 to 1 by less than one turn and a single wrap is enough.
double Channel(double p, double q, double t) {
  if (t < 0) t += 1;
  else if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

int ToByte(double f) { return static_cast<int>(std::trunc(255 * f + 0.5)); }

}  // namespace

void HlsToRgb(int hue, int saturation, int luminance, int* red, int* green, int* blue) {
  if (saturation == 0) {
    *red = *green = *blue = MulDiv(255, luminance, 240);
    return;
  }
  const double l = luminance / 240.0;
  const double s = saturation / 240.0;
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const double h = hue / 240.0;
  *red = ToByte(Channel(p, q, h + 1.0 / 3));
  *green = ToByte(Channel(p, q, h));
  *blue = ToByte(Channel(p, q, h - 1.0 / 3));
}

void RgbToHls(int red, int green, int blue, int* hue, int* saturation, int* luminance) {
  const int high = std::max({red, green, blue});
  const int low = std::min({red, green, blue});
  *luminance = MulDiv(240, high + low, 510);
  // A grey has no hue and its d would be 0, a divisor below. Past this return neither t nor 2 - t
  // can be 0, as that needs pure black or pure white.
  if (high == low) {
    *saturation = 0;
    *hue = 160;
    return;
  }
  // The saturation is cut off with no half added: channels 100 and 40 give 240 x 60 / 140 =
  // 102.86, stored as 102.
  const double d = (high - low) / 255.0;
  const double t = (high + low) / 255.0;
  *saturation = static_cast<int>(std::trunc(240 * (*luminance <= 120 ? d / t : d / (2 - t))));
  double sector;
  if (red == high) sector = (green - blue) / 255.0 / d;
  else if (green == high) sector = (blue - red) / 255.0 / d + 2;
  else sector = (red - green) / 255.0 / d + 4;
  double fraction = sector / 6;
  // Red highest with blue above green puts the sector below 0: 255, 0, 128 gives -0.084 of a turn,
  // wrapped to 0.916, hue 220.
  if (fraction < 0) fraction += 1;
  *hue = static_cast<int>(std::trunc(240 * fraction + 0.5));
}

}  // namespace qd
