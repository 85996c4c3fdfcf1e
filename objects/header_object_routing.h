// Mouse input of an editor whose header or footer window is active goes first to the objects
// of that window: the editor draws the page, so the objects' own windows may not see it.
#pragma once

#include "qdwin/types.h"

namespace qd {

// Hit codes of ObjectWindowFromPoint.
constexpr int kObjectHitInside = 1;
constexpr int kObjectHitBorder = 18;

// The non-client form of a mouse message sent to an object's border; 0 for other messages.
UINT NonClientMouseMessage(UINT message);
// The topmost live object window of the owner under the screen point (the highest z-order,
// the first in list order among equals), or the owner itself; *hit 1 for the owner or a
// point in the object's client area, 18 on its border.
HWND ObjectWindowFromPoint(HWND owner, POINT screen, int* hit);
// Sends the message (a client point of `window` in `point`) to the object of `sub_window`
// under the point: on its border mouse messages go in their non-client form with the screen
// point, anything else with the point in the object's client coordinates. A press also goes
// to `sub_window` itself while it waits for a header or footer object to be placed with the
// mouse. True when anything was sent; *result the last answer.
bool RouteMouseToObjectWindow(HWND window, HWND sub_window, UINT message, WPARAM wparam, POINT point, LRESULT* result);

}  // namespace qd
