// A field's type data as text (the target of a link field). Least form until field data
// lands: no field has a text, so no link marker is written.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The text's length in characters (0: none); at most capacity - 1 characters and a zero.
int GetFieldDataText(const CEditorInstance* instance, uint16_t field_id, WCHAR* buffer, int capacity);

}  // namespace qd
