// The font a device context measures and draws with: its font object realised at the pixel
// size the DC's mapping gives it, and the DC's scale for turning device pixels back into
// logical units. Every text function starts here.
#pragma once

#include "gdi/device_context.h"
#include "text/font_object.h"

namespace qdwin::text {

struct SelectedFont {
  gdi::DeviceContext* dc = nullptr;
  const FontObject* object = nullptr;
  const SizedFont* sized = nullptr;
  DeviceScale scale;

  // Device pixels to logical units (lengths: no origins).
  int LogicalX(int64_t device) const { return static_cast<int>(scale.DeviceToLogicalX(device)); }
  int LogicalY(int64_t device) const { return static_cast<int>(scale.DeviceToLogicalY(device)); }
  int DeviceX(int64_t logical) const { return static_cast<int>(scale.LogicalToDeviceX(logical)); }
};

// The DC's scale as far as fonts care: mapping extents composed with a playback transform.
DeviceScale ScaleOf(const gdi::DeviceContext& dc);
// The selected font of a DC (its stock font when none was selected). False when the handle
// is not a DC or no font can be realised (an empty catalogue).
[[nodiscard]] bool GetSelectedFont(HDC hdc, SelectedFont* out);

}  // namespace qdwin::text
