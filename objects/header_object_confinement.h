// A fixed object of the active header or footer may be moved off its page only until its far
// edge touches the page shrunk by 150 twips.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// `rect` in the header or footer window's twips; shifted back toward the page when it lies
// wholly beside it. Only in page view, for the editor's active header or footer window shown
// on a page. A given window is moved and sized to the result. True when it was shifted.
bool ConfineHeaderFooterObject(HWND header_footer, CEditorInstance* instance, HDC dc, RECT* rect, HWND window);

}  // namespace qd
