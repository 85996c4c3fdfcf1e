// Flat copies of parameter records for undo: the record, then the data its pointers refer
// to, in one fixed block, with each pointer in the copy aimed at its copy or cleared.
#pragma once

#include <cstddef>

#include "qdwin/types.h"

namespace qd {

// The 104-byte section record with the explicit column values that follow it (2n - 1
// widths and gaps when the u16 at 44 says n > 1), as QDM_SETSECTIONFORMAT reads them; the
// column pointer at 56 is cleared in the copy. Null when memory is short.
HGLOBAL CopySectionRecordForUndo(const void* record);
// The record's size bytes, then the strings its pointers at the offsets name (at most four),
// from the next aligned offset on (packed records may end on an odd byte). Null when memory
// is short.
HGLOBAL CopyRecordWithStrings(const void* record, size_t size, const size_t* pointer_offsets, int pointers);

}  // namespace qd
