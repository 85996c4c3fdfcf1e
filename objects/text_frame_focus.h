// Which text frame of an editor has the input focus (the active text frame), and the owner's
// undo record of the editing done in it.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Ends the active text frame: an object activated inside it is deactivated and a mouse
// insertion waiting inside it is cancelled, and the owner's record of its editing is closed.
// 1 when there was one.
int LeaveTextFrame(HWND editor, CEditorInstance* instance);
// The frame's own undo list is cleared and the owner opens its record of the editing in the
// frame (message 1360 with the id), unless one is open.
void OpenTextFrameRecord(HWND editor, CEditorInstance* instance, HWND frame, uint16_t id);
// Closes that record, kept as one step when the frame's list held steps, and clears the list.
void CloseTextFrameRecord(HWND editor, CEditorInstance* instance, HWND frame);

}  // namespace qd
