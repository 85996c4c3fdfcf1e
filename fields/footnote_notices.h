// The footnote editing window's notices to its owner: scrolling its caret into view, the
// owner's layout after the editor's height changed, moving on to the next or previous page
// of footnotes, and the notices passed on to the host as the owner's own.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Whether the child is the window's footnote editing window.
bool IsFootnoteEditWindowOf(const CEditorInstance* instance, HWND child);
// WM_COMMAND from the editing window (notice code in the high word of wParam).
LRESULT OnFootnoteWindowNotify(HWND window, CEditorInstance* instance, WPARAM wparam, HWND child);

}  // namespace qd
