/*
 * Turns resolution and zoom into the twips one device pixel covers, and snaps values and distances
 * to whole pixels.
 */
#include "render/pixel_step.h"

#include "core/editor_instance.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"

namespace qd {

int32_t PixelStep(int32_t dpi, int32_t zoom) {
  if (zoom > kZoomFinestStep || dpi <= 0 || zoom <= 0) return 1;
  // Tenths of a twip per pixel, rounded up below: 96 dpi at zoom 110 gives 136, then 14.
  const int64_t per_pixel = 1440000 / (static_cast<int64_t>(dpi) * zoom);
  return static_cast<int32_t>((per_pixel + 9) / 10);
}

int32_t PixelStepOf(HDC dc, const CEditorInstance* instance, int axis_index) {
  return PixelStep(GetEffectiveDpi(dc, instance, axis_index), instance->zoom);
}

int32_t SnapToStep(int32_t value, int32_t step) {
  if (step <= 0) return value;
  // Widened first, since negating INT32_MIN would overflow. With step 15, -37 becomes -30 and 7
  // becomes 15.
  const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  if (step < magnitude) return value - value % step;
  return value < 0 ? -step : step;
}

int32_t SnapHeightToPixels(HDC dc, const CEditorInstance* instance, int32_t y1, int32_t y2) {
  const int32_t dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int32_t zoom = instance->zoom;
  auto snapped = [&](int32_t y) {
    const int32_t relative = SaturateToInt32(static_cast<int64_t>(y) - instance->scroll_y);
    return PixelsToTwips(TwipsToPixels(relative, dpi, zoom), dpi, zoom);
  };
  // Subtracting rounded ends lets adjacent heights add up exactly.
  return SaturateToInt32(static_cast<int64_t>(snapped(y2)) - snapped(y1));
}

}  // namespace qd
