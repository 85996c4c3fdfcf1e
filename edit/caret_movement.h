// MoveCaretByCommand: the caret command codes 1 to 48 shared by key and mouse handling.
//
// Least form: no command moves the caret yet; every command answers 1 (nothing moved).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 2 when the caret or the selection changed, else 1.
int MoveCaretByCommand(HWND window, CEditorInstance* instance, HDC dc, const POINT* point, int command);

}  // namespace qd
