// MoveCaretByCommand: the caret command codes 1 to 48 shared by key and mouse handling.
//
// Least form: no command moves the caret yet; every command answers 0 (nothing changed).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// point: x in the DC's twips mapping, y in twips without the scroll offset. 1 when the caret
// or the selection changed, 0 otherwise.
int MoveCaretByCommand(HWND window, CEditorInstance* instance, HDC dc, const POINT* point, int command);

}  // namespace qd
