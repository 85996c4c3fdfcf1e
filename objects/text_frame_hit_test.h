// The text frame of an editor under a point of its client area.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// The object id of the owner's text frame under the client point, 0 when none; of several,
// the last in list order. *origin (when given) becomes the frame's client origin in the
// owner's client coordinates.
uint16_t HitTestObjects(HWND owner, POINT point, POINT* origin);

}  // namespace qd
