// A field's type data as text (the target of a link field): a block of at least two bytes
// that ends with a zero unit is UTF-16, any other block is 8-bit text of the ANSI code page.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The text's length in characters (0: none); at most capacity - 1 characters and a zero.
int GetFieldDataText(const CEditorInstance* instance, uint16_t field_id, WCHAR* buffer, int capacity);

}  // namespace qd
