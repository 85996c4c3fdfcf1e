// The undo records of tables of contents (QDM_INSERTTOC). An insertion with settings keeps a
// copy of them for its replay; an insertion through the dialog and a change of the table at
// the caret are completed by the data the dialog's result attaches (the new table's settings,
// or the changed table's range field), and replayed from it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct UndoRecord;

bool IsTocUndoMessage(UINT message);
uint32_t CaptureTocUndo(WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error);
// A copy of the settings with their title inside, or null.
HGLOBAL CopyTocSettingsForUndo(const void* settings);

}  // namespace qd
