// The data blocks of undo records: fixed, zero-filled global blocks holding copies of a
// message's parameters. Every function answers null when memory is short; the caller turns
// that into kNoMemory.
#pragma once

#include <cstddef>

#include "qdwin/types.h"

namespace qd {

// A fixed block of size bytes, holding a copy of data when data is given.
HGLOBAL AllocCopyBlock(const void* data, size_t size);
// A zero-terminated UTF-16 copy of text (an empty string for null).
HGLOBAL CopyStringBlock(const WCHAR* text);
// A fixed copy of a whole global block.
HGLOBAL DuplicateBlock(HGLOBAL block);
// The characters of a string block, or null.
inline const WCHAR* BlockText(HGLOBAL block) { return static_cast<const WCHAR*>(static_cast<void*>(block)); }
// Length of a zero-terminated UTF-16 string.
size_t WideLength(const WCHAR* text);

}  // namespace qd
