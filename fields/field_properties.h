// A field's properties as one record: its attribute word, highlight colour and percentage,
// width, and (setting only) its host data, type data and name.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Fills offsets 2 to 12 of the record; false when the field does not exist.
bool GetFieldProperties(const CEditorInstance* instance, uint16_t field_id, FieldProperties* record);
// Applies the record; queues QDN_FIELDPROPERTIESCHANGED unless only the attribute word came.
// False when the field does not exist.
bool SetFieldProperties(HWND window, CEditorInstance* instance, uint16_t field_id, const FieldProperties* record);
// The field's name as a new BSTR the caller frees, null when it has none.
WCHAR* GetFieldNameCopy(const CEditorInstance* instance, uint16_t field_id);

}  // namespace qd
