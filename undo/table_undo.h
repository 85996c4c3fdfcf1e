// The capture rows of the table messages: inserting tables, and the messages that change a
// table named by its id (user ids, cell formats, cell texts, names).
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

// True when the message is one of these rows.
bool IsTableUndoMessage(UINT message);
// Fills the record as CaptureUndoData does; 0 when the message is not recorded.
uint32_t CaptureTableUndo(UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record,
                          ErrorCode* error);
// A flat copy of an insertion record (QDINSERTTABLEPARAMS) with its name; null when memory
// is short.
HGLOBAL CopyInsertTableParamsForUndo(const void* params);
// A copy of a cell attribute block, or null.
HGLOBAL CopyCellAttrBlockForUndo(HGLOBAL block);
// A copy of the cell attribute record with its formula and number format inside, or null.
HGLOBAL CopyTableFormatRecordForUndo(const void* record);

}  // namespace qd
