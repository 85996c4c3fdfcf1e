// The capture rows of the range-field messages: adding, removing and setting entries and
// accepting tracked changes. The info is copied with its strings behind it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

bool IsRangeFieldUndoMessage(UINT message);
// The recording flags, 0 when the message is not recorded.
uint32_t CaptureRangeFieldUndo(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                               UndoRecord* record, ErrorCode* error);
// A fixed copy of a RangeFieldInfo whose strings follow it inside the block.
HGLOBAL CopyRangeFieldInfoForUndo(const void* info);

}  // namespace qd
