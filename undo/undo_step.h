// Undo and redo of one step. Redo replays the step's records in order; undo replays the
// inverses of records that have one, and otherwise restores the nearest snapshot at or
// below the step and replays the records between it and the step.
//
// While either runs, the list is marked replaying: the replayed handlers neither record nor
// attach, so the list cannot change under the step.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoList;
struct UndoRecord;

// 1; *error gets 0 or the error that stopped the undo.
int UndoStep(HWND window, CEditorInstance* instance, UndoList* list, ErrorCode* error);
int RedoStep(HWND window, CEditorInstance* instance, UndoList* list);
void ReplayUndoRecord(HWND window, CEditorInstance* instance, const UndoRecord* record);

}  // namespace qd
