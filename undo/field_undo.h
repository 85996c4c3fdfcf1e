// The capture rows of the text-field messages: the field's own range bounds the snapshot,
// so undoing a change to a field puts its text and runs back as they were.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

bool IsFieldUndoMessage(UINT message);
// Flat copies of a FieldProperties, an InsertFieldRequest and a FieldTypeData record with
// the blocks and strings they point to; null when memory is short.
HGLOBAL CopyFieldPropertiesForUndo(const void* record);
HGLOBAL CopyTypedFieldRecordForUndo(const void* record);
HGLOBAL CopyFieldTypeRecordForUndo(const void* record);
// The recording flags, 0 when the message is not recorded (the field does not exist).
uint32_t CaptureFieldUndo(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error);

}  // namespace qd
