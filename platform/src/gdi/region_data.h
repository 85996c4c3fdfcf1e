// RGNDATA bytes of a region (header, then rectangles), as metafile records carry them.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/device_context.h"

namespace qdwin::gdi {

std::vector<uint8_t> RegionData(const Region& region);
// Reads RGNDATA of `size` bytes; false (and `out` untouched) when malformed.
bool ParseRegionData(const uint8_t* data, size_t size, Region* out);

}  // namespace qdwin::gdi
