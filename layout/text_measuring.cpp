// Placeholder until line breaking lands.
#include "layout/text_measuring.h"

namespace qd {

int MeasureTextRun(HDC /*ic*/, const WCHAR* /*text*/, int count, uint32_t /*effects*/, int16_t /*font_id*/,
                   int /*small_caps_percent*/, int32_t* advances, uint8_t* /*flags*/, SIZE* size) {
  for (int i = 0; advances && i < count; ++i) advances[i] = 100;
  if (size) *size = SIZE{100 * count, 240};
  return 1;
}

}  // namespace qd
