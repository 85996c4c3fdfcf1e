// No message is recorded yet: undo comes with the editing subsystem.
#include "undo/undo_record.h"

namespace qd {

uintptr_t BeginUndoRecord(HWND, UINT, WPARAM, LPARAM, CEditorInstance*) { return 0; }

void EndUndoRecord(HWND, UINT, WPARAM, LPARAM, CEditorInstance*, LRESULT, uintptr_t) {}

}  // namespace qd
