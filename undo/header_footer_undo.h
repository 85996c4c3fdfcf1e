// The completion of a header or footer edited in place: the content of its window as a
// native image, which QDM_LOADHEADERFOOTER puts back.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct UndoRecord;

// The held block becomes the image of the window in lParam; a window that cannot be found
// leaves the record as opened.
[[nodiscard]] ErrorCode CompleteHeaderFooterRecord(HWND window, WPARAM wparam, LPARAM lparam, UndoRecord* record);

}  // namespace qd
