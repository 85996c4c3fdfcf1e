// The layout mapping of a device context: twips at a zoom, on one or both axes, the
// resolution that mapping uses, and saving and restoring a DC's mapping.
//
// Only the screen is scaled by the zoom; the formatting device is mapped at zoom 100.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The resolution layout uses for a DC (index LOGPIXELSX or LOGPIXELSY): while the window's
// output device is set, its layout resolution; on a raster display, the window's override or
// else its own screen resolution; in every other case, and for 0, GetDeviceCaps.
int GetEffectiveDpi(HDC dc, const CEditorInstance* instance, int index);
// MM_ANISOTROPIC with window origin (origin_x, 0). Zoom up to 400: window extent
// 144000 / zoom, viewport extent the resolution; above: 1440 and zoom * resolution / 100.
// axes 2 maps both axes, any other value x only (y stays in device units).
HDC SetTwipsMapping(HDC dc, int origin_x, int zoom, int axes, const CEditorInstance* instance);
// MM_TEXT with window and viewport origins (0, 0).
HDC ResetMapping(HDC dc);

// A saved GDI mapping.
struct MappingState {
  int32_t mode;
  SIZE window_extent;
  SIZE viewport_extent;
  POINT window_origin;
  POINT viewport_origin;
};

void SaveMapping(HDC dc, MappingState* state);
// Restores in the order mode, window extent, viewport extent, window origin, viewport origin.
void RestoreMapping(HDC dc, const MappingState& state);
// A client point in layout coordinates: x through the twips mapping of the device context
// (none: unmapped), y with the vertical scroll position.
POINT ClientPointToDocument(const CEditorInstance* instance, HDC dc, POINT client);

}  // namespace qd
