// RGNDATA writing and checked reading.
#include "gdi/region_data.h"

#include <cstring>

#include "gdi/metafile_format.h"

namespace qdwin::gdi {

// Converts a region to a header followed by its rectangles, and back.
std::vector<uint8_t> RegionData(const Region& region) {
  const std::vector<RECT> rects = region.Rects();
  EmrRgnDataHeader header{};
  header.dwSize = sizeof header;
  header.iType = 1;  // RDH_RECTANGLES
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  const RECT box = region.Box();
  header.rcBound = RECTL{box.left, box.top, box.right, box.bottom};
  std::vector<uint8_t> out(sizeof header + header.nRgnSize);
  std::memcpy(out.data(), &header, sizeof header);
  // An empty region is written as the header alone, with a count of 0.
  if (!rects.empty()) std::memcpy(out.data() + sizeof header, rects.data(), header.nRgnSize);
  return out;
}

bool ParseRegionData(const uint8_t* data, size_t size, Region* out) {
  EmrRgnDataHeader header;
  if (!data || size < sizeof header) return false;
  std::memcpy(&header, data, sizeof header);
  if (header.dwSize != sizeof header || header.iType != 1) return false;
  // Dividing the space left avoids the overflow that multiplying an untested count could cause.
  // With 40 bytes after the header, at most 2 rectangles of 16 bytes fit.
  if (header.nCount > (size - sizeof header) / sizeof(RECT)) return false;
  Region region;
  for (DWORD i = 0; i < header.nCount; ++i) {
    RECT r;
    // Copied out because the bytes need not be aligned for a RECT.
    std::memcpy(&r, data + sizeof header + i * sizeof(RECT), sizeof r);
    // Uniting one by one accepts rectangles that overlap or come in any order.
    region.Unite(Region(r));
  }
  *out = region;
  return true;
}

}  // namespace qdwin::gdi
