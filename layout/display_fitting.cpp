// Fitting a display's advances onto the formatting positions: every character stays within
// one device pixel of where the formatting device puts it, and the advances add up to the
// formatted width, so lines break and end at the same place at every zoom.
#include <algorithm>
#include <cstdlib>

#include "layout/line_measuring.h"
#include "qdwin/kernel.h"

namespace qd {

namespace {

bool IsRightToLeftBlank(int32_t flags) {
  return (flags & kCharRightToLeft) && (flags & kCharBlank);
}

// Only left-to-right characters and right-to-left blanks move when script analysis ran and
// right-to-left blanks exist; otherwise every character may.
bool MayCorrect(int32_t flags, bool restricted) {
  return !restricted || (flags & kCharLeftToRight) || (flags & kCharBlank);
}

}  // namespace

void FitDisplayAdvances(int32_t difference, int n, int32_t* advances, const int32_t* raw_advances,
                        const int32_t* flags, int resolution, int zoom, bool script_analysed) {
  if (n <= 0) return;
  const int32_t pixel = std::max(1, MulDiv(144000, 1, std::max(1, resolution * zoom)));
  bool has_rtl_blanks = false;
  for (int i = 0; i < n; ++i) has_rtl_blanks = has_rtl_blanks || IsRightToLeftBlank(flags[i]);
  const bool restricted = script_analysed && has_rtl_blanks;
  int64_t formatted = 0, display = 0;
  int32_t corrected = 0;  // whole pixels
  for (int i = 0; i < n; ++i) {
    formatted += raw_advances[i];
    display += advances[i];
    const int64_t drift = formatted - display;
    if (std::llabs(drift) < pixel || !MayCorrect(flags[i], restricted)) continue;
    int32_t pixels = static_cast<int32_t>(drift / pixel);
    if (advances[i] + pixels * pixel < 0) pixels = -(advances[i] / pixel);
    advances[i] += pixels * pixel;
    display += int64_t{pixels} * pixel;
    corrected += pixels;
  }
  int32_t missing = difference / pixel - corrected;
  int32_t given = 0;
  for (int i = n - 1; i >= 0 && missing != 0; --i) {
    if (!IsRightToLeftBlank(flags[i])) continue;
    if (missing > 0) {
      advances[i] += missing * pixel;
      given += missing;
      missing = 0;
    } else {
      const int32_t take = std::min(-missing, advances[i] / pixel);
      advances[i] -= take * pixel;
      given -= take;
      missing += take;
    }
  }
  advances[n - 1] += difference - pixel * (corrected + given);
}

}  // namespace qd
