// Helpers over raw bytes and global memory blocks.
#pragma once

#include <cstddef>

#include "qdwin/types.h"

namespace qd {

// 1 when the byte ranges differ, 0 when they are equal.
int BytesDiffer(const void* a, const void* b, size_t length);
// Copies a movable global block into a new fixed block of the same size and frees the
// source. When the copy cannot be made the answer is null and the source block is kept,
// untouched and still owned by the caller.
[[nodiscard]] HGLOBAL MakeFixedMemoryCopy(HGLOBAL movable_block);

}  // namespace qd
