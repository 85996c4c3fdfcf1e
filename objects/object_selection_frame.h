// The selection frame of a selected object: eight handles and a thin frame inside the
// object's rectangle, sized at a resolution (the WatcherData word's on the screen).
#pragma once

#include <cstdint>

#include "qdwin/types.h"
#include "render/output_context.h"

namespace qd {

inline constexpr COLORREF kSelectionFrameColour = 0x7F7F7F;
// Asks an object window to draw its selection frame: wParam the device context, lParam the
// rectangle (device units). Answers 0.
inline constexpr UINT kObjectDrawHandles = 2128;

// Handles: white rounded squares (corner ellipse of 60 twips) outlined in grey, one pixel wide
// on a device context and 15 twips in SVG; then four 15-twip grey bars along the inside.
// rect is in the target's units, which hold `resolution` per inch.
void DrawSelectionFrame(OutputContext out, const RECT& rect, uint32_t watch, int resolution, uint32_t target);
// On the screen, at the resolution of the WatcherData word.
void DrawSelectionFrame(HDC dc, const RECT& rect, uint32_t watch);

}  // namespace qd
