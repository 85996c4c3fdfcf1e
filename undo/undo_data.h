// AttachUndoData: data that exists only after a handler ran (a dialog's chosen values, a
// final text), stored in the open undo record of the same message.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// Nothing while recording is suspended or a replay runs; clears the list when no record of
// this message is open or a copy fails.
void AttachUndoData(HWND window, UINT message, WPARAM value, const void* pointer, CEditorInstance* instance);

}  // namespace qd
