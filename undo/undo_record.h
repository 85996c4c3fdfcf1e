// The undo record of one message: opened before the dispatch, closed after it.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// A nonzero token when an undo record was opened for this message, else 0.
uintptr_t BeginUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance);
// Called only with a nonzero token; drops the record when the message failed.
void EndUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                   LRESULT result, uintptr_t token);

}  // namespace qd
