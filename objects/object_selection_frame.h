// The selection frame of a selected object on the screen: eight handles and a thin frame
// inside the object's rectangle, sized at the resolution of its WatcherData word.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

inline constexpr COLORREF kSelectionFrameColour = 0x7F7F7F;
// Asks an object window to draw its selection frame: wParam the device context, lParam the
// rectangle (device units). Answers 0.
inline constexpr UINT kObjectDrawHandles = 2128;

// Draws into dc (device units) along rect. Handles: white rounded squares with a one-pixel
// grey outline; then four 15-twip grey bars along the inside.
void DrawSelectionFrame(HDC dc, const RECT& rect, uint32_t watch);

}  // namespace qd
