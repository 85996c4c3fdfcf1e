// Which text frame of an editor has the input focus (the active text frame).
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Ends the active text frame: an object activated inside it is deactivated and a mouse
// insertion waiting inside it is cancelled. 1 when there was one.
int LeaveTextFrame(HWND editor, CEditorInstance* instance);

}  // namespace qd
