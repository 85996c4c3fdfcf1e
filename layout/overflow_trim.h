// Taking back input that a control which does not scroll cannot show: the characters the
// current operation inserted before the caret are deleted again, with a beep.
//
// The trim never moves the caret before the start of its block: an insertion that crossed
// into earlier blocks loses only what lies in the caret's block, and caret and anchor move
// back by exactly the characters deleted, to one position. Layout runs again only after a
// deletion.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// With `reformat` the document is laid out and painted again afterwards (reason 1).
void TrimOverflowInput(HWND window, HDC dc, CEditorInstance* instance, bool reformat);

}  // namespace qd
