// OutputDevice: how layout coordinates map onto an export target while an exporter paints.
//
// The exporter builds it on its own stack, points the instance's output device at it for the
// export and puts the previous pointer back afterwards; the instance never owns it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

constexpr uint32_t kOutputDeviceMarker = 1;
constexpr uint32_t kOutputDeviceViewPixels = 8;  // the view metafile drawn in window pixels

#pragma pack(push, 1)
struct OutputDevice {
  uint32_t marker;
  int32_t denominator_x;
  int32_t denominator_y;
  int32_t numerator_x;
  int32_t numerator_y;
  int32_t layout_origin_x;  // twips: the layout point that lands on the device origin
  int32_t layout_origin_y;
  int32_t device_origin_x;  // target units
  int32_t device_origin_y;
  uint32_t layout_resolution_x;  // the formatting device's dots per inch
  uint32_t layout_resolution_y;
  uint32_t target_resolution_x;  // dots per inch of the target
  uint32_t target_resolution_y;
};
#pragma pack(pop)

static_assert(sizeof(OutputDevice) == 52, "OutputDevice is 52 bytes");
static_assert(offsetof(OutputDevice, layout_origin_x) == 20 && offsetof(OutputDevice, layout_resolution_x) == 36 &&
                  offsetof(OutputDevice, target_resolution_y) == 48,
              "OutputDevice offsets");

}  // namespace qd
