// The active header or footer window of page view as the view moves, and ending its
// editing when page view is left.
//
// Least form until header and footer editing lands: no header or footer is ever active.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Moves the active header or footer window to the current scroll offset and zoom.
void PlaceActiveHeaderFooter(HWND window, CEditorInstance* instance, HDC dc);
// Ends editing of the active header or footer.
void DeactivateHeaderFooter(HWND window, CEditorInstance* instance);

}  // namespace qd
