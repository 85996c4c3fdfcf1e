// Coordinates of windows: each window keeps its rectangles in its parent's client
// coordinates; these helpers turn them into screen coordinates.
#pragma once

#include "user/window.h"

namespace qdwin::user {

// The screen position of the client area's top-left corner.
POINT ClientOrigin(const Window& window);
RECT ScreenWindowRect(const Window& window);
RECT ScreenClientRect(const Window& window);
// The client rectangle in client coordinates: (0, 0, width, height).
RECT ClientArea(const Window& window);
// The deepest visible, enabled window under a screen point, or null.
Window* WindowAtScreenPoint(POINT screen);

}  // namespace qdwin::user
