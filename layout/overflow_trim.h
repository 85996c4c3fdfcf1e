// Taking back input that a control which does not scroll cannot show: the characters the
// current operation inserted before the caret are deleted again, with a beep.
//
// The trim never moves the caret before the start of its block: what an insertion put into
// earlier blocks is deleted there, block by block, and caret and anchor end at one position.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// With `reformat` the document is laid out and painted again afterwards (reason 1).
void TrimOverflowInput(HWND window, HDC dc, CEditorInstance* instance, bool reformat);

}  // namespace qd
