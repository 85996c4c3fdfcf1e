// The byte readers that every reader of the native format shares: a bounded memory cursor,
// a file handle, and the PieceHeader.
//
// A memory cursor knows the bytes it may read ({base, size}); a read past them fails with
// 16662 and leaves the cursor where it was, so no reader ever touches memory beyond the
// image it was given. A file read that gets fewer bytes than asked fails with 16661.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/kernel.h"

namespace qd {

constexpr ErrorCode kErrorReadFile = 16661;    // fewer bytes than asked
constexpr ErrorCode kErrorReadMemory = 16662;  // past the readable bytes

struct NativeCursor {
  const uint8_t* base;
  size_t size;
  size_t position;

  size_t remaining() const { return position <= size ? size - position : 0; }
  const uint8_t* at() const { return base + position; }
};

inline NativeCursor MakeNativeCursor(const void* base, size_t size) {
  return NativeCursor{static_cast<const uint8_t*>(base), base != nullptr ? size : 0, 0};
}

// Copies n bytes and advances; 16662 when fewer than n remain (nothing copied or moved).
[[nodiscard]] ErrorCode ReadNativeMemory(NativeCursor* cursor, void* buffer, size_t n);
// 16661 when fewer than n bytes could be read.
[[nodiscard]] ErrorCode ReadNativeFile(HANDLE file, void* buffer, uint32_t n);
// From the file, or from the cursor when the file is INVALID_HANDLE_VALUE.
[[nodiscard]] ErrorCode ReadNativeBytes(HANDLE file, NativeCursor* cursor, void* buffer, size_t n);
// Steps over n bytes of the source (the file's position, or the cursor) with the same errors.
[[nodiscard]] ErrorCode SkipNativeBytes(HANDLE file, NativeCursor* cursor, uint64_t n);

// The position of a source, and a way back to it; a file position is its 64-bit offset.
uint64_t TellNativeSource(HANDLE file, const NativeCursor* cursor);
void SeekNativeSource(HANDLE file, NativeCursor* cursor, uint64_t position);

// Reads the u32 PieceHeader from the cursor when one is given, else from the file: the text
// length (low word) and 2 bytes per character when the high word is 2, else 1. On an error
// the outputs are 0 and 1.
[[nodiscard]] ErrorCode ReadPieceHeader(HANDLE file, NativeCursor* cursor, uint16_t* length,
                                        uint32_t* bytes_per_char);

// A bounded little-endian read of a T at offset; false when it does not fit in size.
template <typename T>
bool ReadAt(const uint8_t* data, size_t size, size_t offset, T* out);

}  // namespace qd

#include <cstring>

namespace qd {

template <typename T>
bool ReadAt(const uint8_t* data, size_t size, size_t offset, T* out) {
  if (offset > size || size - offset < sizeof(T)) return false;
  std::memcpy(out, data + offset, sizeof(T));
  return true;
}

}  // namespace qd
