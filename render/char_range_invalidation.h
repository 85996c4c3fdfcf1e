// Invalidating the lines that show a range of document characters, block by block.
#pragma once

#include <cstdint>

#include "edit/selection_records.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The lines from the one holding `from` to the one holding `to` (0-based document positions,
// either order); with a selection record its caret and anchor give the range instead.
// Nothing while the control displays nothing (style option 0x80).
void InvalidateCharRange(HWND window, CEditorInstance* instance, const SelectionPositions* selection, int32_t from,
                         int32_t to);

}  // namespace qd
