// Which editor window edits now: the one whose caret and selection layout and painting show.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 0 when the instance itself has an active header or footer or a focused text frame; 1 when
// the window is the instance's top control window or its parent is no editor window;
// otherwise 1 exactly when it is its parent editor's active header/footer or focused frame.
int IsActiveEditWindow(HWND window, const CEditorInstance* instance);

}  // namespace qd
