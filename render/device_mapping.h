// Mapping layout coordinates to device coordinates through an OutputDevice, per axis:
// device = D + MulDiv(v, n, d) - MulDiv(L, n, d) for a coordinate, MulDiv(length, n, d) for a
// length (n/d the axis ratio, L the layout origin, D the device origin). Without an output
// device every value passes unchanged.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "qdwin/types.h"

namespace qd {

int32_t MapXToDevice(const OutputDevice* device, int32_t x);
int32_t MapYToDevice(const OutputDevice* device, int32_t y);
int32_t MapWidthToDevice(const OutputDevice* device, int32_t width);
int32_t MapHeightToDevice(const OutputDevice* device, int32_t height);
POINT MapPointToDevice(const OutputDevice* device, POINT point);

// Left and right with the horizontal ratio and origins, top and bottom with the vertical ones.
// `destination` may be `source`.
void MapRectToDevice(const OutputDevice& device, const RECT& source, RECT* destination);
// The same, passing the rectangle through unchanged without a device.
RECT MapRectToDevice(const OutputDevice* device, const RECT& source);

// True when there is a device whose horizontal ratio is not 1:1.
bool ScalesHorizontally(const OutputDevice* device);

}  // namespace qd
