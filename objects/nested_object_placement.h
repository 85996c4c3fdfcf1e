// Objects of a header or footer window that must follow when that window moves: the object
// activated in it (or its active text frame), which is edited as a child of the editor above
// so that the header's area does not clip it, and its objects placed relative to the page.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// The window's activated object window, else its active text frame, when it has been moved
// to another parent: placed again where the window's own view puts it.
void ScrollTextFrameIntoView(HWND window, HDC dc);
// Adds delta twips to the y of every object of the owner placed relative to the page (record
// flag 0x40000).
void ShiftOwnerObjectsVertically(HWND owner, int32_t delta);

}  // namespace qd
