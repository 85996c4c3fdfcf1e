// Twips mappings of device contexts and the resolution they are built on.
#include "layout/twips_mapping.h"

#include "core/editor_instance.h"
#include "layout/output_device.h"
#include "layout/units.h"
#include "qdwin/gdi.h"

namespace qd {
namespace {

// Sets up, saves and restores the GDI mapping that lets a device context take twips.
// SetTwipsMapping gets a resolution for each axis it maps from GetEffectiveDpi and turns it, with
// the zoom, into window and viewport extents. ClientPointToDocument borrows the caller's DC for
// this: it saves the mapping, converts x through the twips mapping and puts the old one back.
constexpr int kLargeZoom = 400;

void ExtentsFor(int zoom, int dpi, int* window_extent, int* viewport_extent) {
  if (zoom <= 0) zoom = 100;
  // At 96 dpi, zoom 200 gives 720 to 96 and zoom 500 gives 1440 to 480. Dividing by a large zoom
  // would lose more to truncation: 144000 / 700 is 205.7, stored as 205.
  if (zoom <= kLargeZoom) {
    *window_extent = 144000 / zoom;
    *viewport_extent = dpi;
  } else {
    // Large zooms keep their precision in the viewport.
    *window_extent = 1440;
    *viewport_extent = static_cast<int>(int64_t{zoom} * dpi / 100);
  }
}

}  // namespace

namespace {

// 0 when the instance chooses nothing for this DC.
int ChosenDpi(HDC dc, const CEditorInstance* instance, int index) {
  if (!instance) return 0;
  if (const OutputDevice* device = instance->output_device) {
    const uint32_t dpi = index == LOGPIXELSY ? device->layout_resolution_y : device->layout_resolution_x;
    // A value too large for int counts as not chosen, so the caller falls back to GetDeviceCaps.
    return dpi <= 0x7FFFFFFF ? static_cast<int>(dpi) : 0;
  }
  // 0xFFFF stands for a resolution the window could not keep.
  const int screen = instance->screen_resolution == 0xFFFF ? 0 : instance->screen_resolution;
  if (instance->resolution_override == 0 && screen == 0) return 0;
  // The override and the screen resolution apply to raster displays only; a printer DC keeps its
  // own resolution.
  if (GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY) return 0;
  return instance->resolution_override != 0 ? instance->resolution_override : screen;
}

}  // namespace

int GetEffectiveDpi(HDC dc, const CEditorInstance* instance, int index) {
  const int chosen = ChosenDpi(dc, instance, index);
  return chosen != 0 ? chosen : GetDeviceCaps(dc, index);
}

HDC ResetMapping(HDC dc) {
  // MM_TEXT fixes the extents at one to one but leaves the origins as they were, so both are
  // cleared separately.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  return dc;
}

void SaveMapping(HDC dc, MappingState* state) {
  state->mode = GetMapMode(dc);
  GetWindowExtEx(dc, &state->window_extent);
  GetViewportExtEx(dc, &state->viewport_extent);
  GetWindowOrgEx(dc, &state->window_origin);
  GetViewportOrgEx(dc, &state->viewport_origin);
}

void RestoreMapping(HDC dc, const MappingState& state) {
  // The mode comes first because GDI ignores extents set in a fixed mode such as MM_TEXT, and
  // choosing a fixed mode replaces them. MM_ISOTROPIC also needs the window extent before the
  // viewport extent.
  SetMapMode(dc, state.mode);
  SetWindowExtEx(dc, state.window_extent.cx, state.window_extent.cy, nullptr);
  SetViewportExtEx(dc, state.viewport_extent.cx, state.viewport_extent.cy, nullptr);
  SetWindowOrgEx(dc, state.window_origin.x, state.window_origin.y, nullptr);
  SetViewportOrgEx(dc, state.viewport_origin.x, state.viewport_origin.y, nullptr);
}

HDC SetTwipsMapping(HDC dc, int origin_x, int zoom, int axes, const CEditorInstance* instance) {
  if (!dc) return dc;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, origin_x, 0, nullptr);
  int window_x = 0;
  int viewport_x = 0;
  ExtentsFor(zoom, GetEffectiveDpi(dc, instance, LOGPIXELSX), &window_x, &viewport_x);
  int window_y = 1;
  int viewport_y = 1;
  if (axes == 2) ExtentsFor(zoom, GetEffectiveDpi(dc, instance, LOGPIXELSY), &window_y, &viewport_y);
  SetWindowExtEx(dc, window_x, window_y, nullptr);
  SetViewportExtEx(dc, viewport_x, viewport_y, nullptr);
  return dc;
}

POINT ClientPointToDocument(const CEditorInstance* instance, HDC dc, POINT client) {
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  POINT x_only{client.x, 0};
  if (dc != nullptr) {
    MappingState saved{};
    SaveMapping(dc, &saved);
    (void)SetTwipsMapping(dc, instance->scroll_x, zoom, 1, instance);
    DPtoLP(dc, &x_only, 1);
    RestoreMapping(dc, saved);
  }
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  // Y does not go through the DC, which was mapped on x only: at 96 dpi and zoom 100, client y 10
  // is 150 twips, plus scroll_y.
  return POINT{x_only.x, PixelsToTwips(client.y, dpi, zoom) + instance->scroll_y};
}

}  // namespace qd
