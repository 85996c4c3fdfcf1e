// Window DCs: device contexts that paint a window's part of the desktop surface.
//
// Device (0,0) is the client origin (or, for a whole-window DC, the window origin) on the
// desktop; the DC's visible region is what of that area the user sees: inside every
// ancestor's client area, outside visible siblings above it (and other top-level windows
// above its top-level window), outside visible children when the window has
// WS_CLIPCHILDREN. A paint DC is further clipped to the paint rectangle.
#pragma once

#include "qdwin/gdi.h"

namespace qdwin::gdi {

class Region;

// whole_window: the window rectangle rather than the client area. paint_rect (client
// coordinates) or null. Null HDC when hwnd is not a window.
HDC CreateWindowDC(HWND hwnd, bool whole_window, const RECT* paint_rect);
// How GetDCEx clips: with parent_clip the parent's visible client area (the window's own
// siblings and children not cut out); the regions (screen coordinates) or null.
struct WindowDcClip {
  bool whole_window = false;
  bool clip_children = false;
  bool parent_clip = false;
  const Region* intersect = nullptr;
  const Region* exclude = nullptr;
};
HDC CreateClippedWindowDC(HWND hwnd, const WindowDcClip& clip, const RECT* paint_rect);
// Frees a DC made by CreateWindowDC; false when it is not one.
bool ReleaseWindowDC(HDC hdc);

}  // namespace qdwin::gdi
