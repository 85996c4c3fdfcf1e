// Where a field lies on the page: the box from its first character to its last, and the
// box of all its lines, in document twips.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// rects[0] the boxes of the field's characters joined, rects[1] the bounding box of the
// lines they lie on; both empty for an unknown field. 1, or 0 with the error in the high word.
uint32_t GetFieldRect(HWND window, CEditorInstance* instance, uint16_t field_id, RECT rects[2]);

}  // namespace qd
