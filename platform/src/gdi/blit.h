// Block transfers shared by BitBlt, StretchBlt, PatBlt, AlphaBlend, the DIB functions and
// metafile playback: a source image (already in pixels) onto a device rectangle of a DC.
#pragma once

#include <cairo.h>

#include "gdi/device_context.h"

namespace qdwin::gdi {

struct BlitSource {
  cairo_surface_t* surface = nullptr;  // image surface; null for pattern-only operations
  RECT rect{0, 0, 0, 0};               // pixels of `surface` to take
  bool mono = false;                   // 1-bit: 0 → dest text colour, 1 → dest background
  COLORREF bk_color = 0xFFFFFF;        // the source DC's background (colour → 1-bit)
};

// dest_rect in final device units of dc (ordered). Answers false when nothing could be done.
bool BlitToDevice(DeviceContext& dc, const RECT& dest_rect, const BlitSource& source, DWORD rop);
// AlphaBlend's core: `source_alpha` uses the surface's (premultiplied) alpha.
bool BlendToDevice(DeviceContext& dc, const RECT& dest_rect, const BlitSource& source, BYTE constant_alpha,
                   bool source_alpha);

}  // namespace qdwin::gdi
