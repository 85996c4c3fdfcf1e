/*
 * Coordinates are scaled by the axis ratio and then shifted by the origins, while lengths are only
 * scaled. The point and rectangle versions are built from the single-axis functions, so all of
 * them round alike.
 */
#include "render/device_mapping.h"

#include "qdwin/kernel.h"

namespace qd {
namespace {

// Value and layout origin are rounded separately. With a ratio of 1/15, value 100, layout origin
// 50 and device origin 10, the result is 10 + 7 - 3 = 14; scaling the difference of 50 at once
// would give 13.
int32_t MapCoordinate(int32_t value, int32_t numerator, int32_t denominator, int32_t layout_origin,
                      int32_t device_origin) {
  return device_origin + MulDiv(value, numerator, denominator) - MulDiv(layout_origin, numerator, denominator);
}

}  // namespace

int32_t MapXToDevice(const OutputDevice* device, int32_t x) {
  if (!device) return x;
  return MapCoordinate(x, device->numerator_x, device->denominator_x, device->layout_origin_x,
                       device->device_origin_x);
}

int32_t MapYToDevice(const OutputDevice* device, int32_t y) {
  if (!device) return y;
  return MapCoordinate(y, device->numerator_y, device->denominator_y, device->layout_origin_y,
                       device->device_origin_y);
}

// A scaled length may differ from the distance between two mapped edges: at 1/15 a width of 10
// gives 1, yet edges 100 and 110 both scale to 7.
int32_t MapWidthToDevice(const OutputDevice* device, int32_t width) {
  return device ? MulDiv(width, device->numerator_x, device->denominator_x) : width;
}

int32_t MapHeightToDevice(const OutputDevice* device, int32_t height) {
  return device ? MulDiv(height, device->numerator_y, device->denominator_y) : height;
}

POINT MapPointToDevice(const OutputDevice* device, POINT point) {
  return POINT{MapXToDevice(device, point.x), MapYToDevice(device, point.y)};
}

void MapRectToDevice(const OutputDevice& device, const RECT& source, RECT* destination) {
  // All four sides are computed before the destination is written, which is what lets it alias the
  // source.
  const RECT mapped = {MapXToDevice(&device, source.left), MapYToDevice(&device, source.top),
                       MapXToDevice(&device, source.right), MapYToDevice(&device, source.bottom)};
  *destination = mapped;
}

RECT MapRectToDevice(const OutputDevice* device, const RECT& source) {
  RECT mapped = source;
  if (device) MapRectToDevice(*device, source, &mapped);
  return mapped;
}

bool ScalesHorizontally(const OutputDevice* device) {
  return device && device->numerator_x != device->denominator_x;
}

}  // namespace qd
