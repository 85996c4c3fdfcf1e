// The undo record of an input method composition. Its start is recorded as a record that
// replays WM_IME_STARTCOMPOSITION, holding the snapshot and the selection from before the
// composition; when the composition ends, the start record becomes the typing of the
// composed text and the end record goes.
#pragma once

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct UndoList;
struct UndoRecord;

// After WM_IME_ENDCOMPOSITION: nothing composed removes both records (a start that deleted
// a selection stays as its deletion); otherwise the start record replays WM_CHAR with the
// composed text. kImeMismatch when the two records do not belong together.
[[nodiscard]] ErrorCode CompleteImeRecord(CEditorInstance* instance, UndoList* list, UndoRecord* records);

// After WM_IME_STARTCOMPOSITION: a start that opened no composition (refused, or failed
// after it deleted the selection) keeps no record, or only the deletion it made.
void CompleteImeStartRecord(CEditorInstance* instance, UndoList* list, UndoRecord* records);

// Whether a composition is open in the instance: messages other than its end are not
// recorded meanwhile.
bool IsComposing(const CEditorInstance* instance);

}  // namespace qd
