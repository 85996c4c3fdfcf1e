// Widening a DC's clip by a rectangle given in its logical units.
#pragma once

#include "qdwin/types.h"

namespace qd {

// Adds the rectangle (logical units, converted to device units) to the clip region; GDI's
// region kind, 0 on failure.
int UnionClipRect(HDC dc, const RECT& logical);

}  // namespace qd
