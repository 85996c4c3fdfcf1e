// The cursors of the mouse areas, for hosts that draw the cursor themselves: areas 2, 3, 6,
// 16 and 17 have cursor resources 1 to 5 of the core module; every other area has none.
#pragma once

#include "qdwin/types.h"

namespace qd {

// The module cursor resource of an area, 0 when the area has none.
int CursorResourceForArea(WPARAM area);
// The cursor of the area loaded from the core module; null for an area without one or when
// the module holds no such cursor.
HCURSOR GetCursorForArea(WPARAM area);

}  // namespace qd
