// Keys and clicks as caret commands: MapInputToCaretCommand turns a translated key-down or a
// mouse message into a command code of MoveCaretByCommand and runs it; HandleMouseSelection
// runs it for a click and, when the caret moved, the caret-moved epilogue.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 0 the message is not one of its own, 1 nothing moved, 2 the caret or selection changed.
int MapInputToCaretCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam, HDC dc, CEditorInstance* instance);
int HandleMouseSelection(HWND window, UINT message, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);

// After the caret or the selection moved: the selection-only pass with the redraw requests,
// empty runs cleaned up and the current field repainted.
void RunCaretMovedEpilogue(HWND window, CEditorInstance* instance, uint32_t redraw_bits, uint16_t old_field);

// The command code of a translated key-down ((modifiers << 16) | virtual key); 0 when the key
// moves nothing. Page keys give their command only when the control scrolls vertically itself.
int CaretCommandForKey(WPARAM wparam, bool scrolls_vertically);

}  // namespace qd
