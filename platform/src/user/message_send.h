// Sending: a direct, re-entrant call of the window procedure.
#pragma once

#include "user/window.h"

namespace qdwin::user {

// Calls the window's procedure (DefWindowProcW when it has none) with a reference held for
// the call, so the procedure may destroy the window. A dead window answers 0.
LRESULT SendTo(Window* window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qdwin::user
