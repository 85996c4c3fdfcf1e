// Hue, saturation and luminance on the 0 to 240 scale of the colour chooser (hue 0 to 239)
// and red, green and blue on 0 to 255, converted both ways; also the comment pop-up's tint.
#pragma once

namespace qd {

void HlsToRgb(int hue, int saturation, int luminance, int* red, int* green, int* blue);
void RgbToHls(int red, int green, int blue, int* hue, int* saturation, int* luminance);

}  // namespace qd
