// 64-bit positions and sizes of file handles, for the readers and writers that work at a
// file's current position.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/kernel.h"

namespace qd {

// UINT64_MAX when the position cannot be read.
uint64_t GetFilePosition(HANDLE file);
bool SetFilePosition(HANDLE file, uint64_t position);
// UINT64_MAX when the size cannot be read.
uint64_t GetFileLength(HANDLE file);
// The rest of the file from its position; false when it cannot all be read. The position
// ends at the file's end.
[[nodiscard]] bool ReadRestOfFile(HANDLE file, std::vector<uint8_t>* bytes);

}  // namespace qd
