// The shared byte readers of the native format (see native_byte_reader.h).
#include "io/native_byte_reader.h"

#include <cstring>

#include "io/native_records.h"

namespace qd {

// Reads, skips and seeks over two kinds of source, a file or a bounded memory cursor, through the
// same calls. INVALID_HANDLE_VALUE as the file selects the cursor. The source's own position is
// the shared state, so successive calls continue where the last one stopped.
ErrorCode ReadNativeMemory(NativeCursor* cursor, void* buffer, size_t n) {
  if (cursor == nullptr || cursor->base == nullptr || cursor->remaining() < n) return kErrorReadMemory;
  // A zero-length read may come with a null buffer, which memcpy must not get.
  if (n > 0) std::memcpy(buffer, cursor->at(), n);
  cursor->position += n;
  return kOk;
}

ErrorCode ReadNativeFile(HANDLE file, void* buffer, uint32_t n) {
  DWORD read = 0;
  // ReadFile also succeeds at the end of the file with fewer bytes, so the count is compared too.
  if (!ReadFile(file, buffer, n, &read, nullptr) || read != n) return kErrorReadFile;
  return kOk;
}

ErrorCode ReadNativeBytes(HANDLE file, NativeCursor* cursor, void* buffer, size_t n) {
  if (file == INVALID_HANDLE_VALUE) return ReadNativeMemory(cursor, buffer, n);
  // Without this check the cast would shorten the request: 0x100000001 bytes would become 1.
  if (n > UINT32_MAX) return kErrorReadFile;
  return ReadNativeFile(file, buffer, static_cast<uint32_t>(n));
}

ErrorCode SkipNativeBytes(HANDLE file, NativeCursor* cursor, uint64_t n) {
  if (file == INVALID_HANDLE_VALUE) {
    if (cursor == nullptr || cursor->base == nullptr || cursor->remaining() < n) return kErrorReadMemory;
    cursor->position += static_cast<size_t>(n);
    return kOk;
  }
  // A skip must not run past the end of the file either: the bytes are not there.
  const uint64_t from = TellNativeSource(file, cursor);
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  // Testing from against size first keeps the subtraction from wrapping.
  if (low == INVALID_FILE_SIZE || from > size || size - from < n) return kErrorReadFile;
  SeekNativeSource(file, cursor, from + n);
  return kOk;
}

uint64_t TellNativeSource(HANDLE file, const NativeCursor* cursor) {
  if (file == INVALID_HANDLE_VALUE) return cursor != nullptr ? cursor->position : 0;
  LONG high = 0;
  const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  // The step through uint32_t stops a negative high half from being sign-extended.
  return (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low;
}

void SeekNativeSource(HANDLE file, NativeCursor* cursor, uint64_t position) {
  if (file == INVALID_HANDLE_VALUE) {
    if (cursor != nullptr) cursor->position = static_cast<size_t>(position);
    return;
  }
  // The offset travels in two halves: 0x100000010 becomes high 1 and low 0x10.
  auto high = static_cast<LONG>(position >> 32);
  (void)SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
}

ErrorCode ReadPieceHeader(HANDLE file, NativeCursor* cursor, uint16_t* length, uint32_t* bytes_per_char) {
  *length = 0;
  *bytes_per_char = 1;
  uint32_t header = 0;
  // A given cursor wins here even over a valid file handle, unlike in ReadNativeBytes. A header of
  // 0x0002000A yields length 10 and 2 bytes per character.
  const ErrorCode rc = cursor != nullptr ? ReadNativeMemory(cursor, &header, sizeof(header))
                                         : ReadNativeBytes(file, nullptr, &header, sizeof(header));
  if (rc != kOk) return rc;
  *length = static_cast<uint16_t>(header & 0xFFFF);
  *bytes_per_char = (header >> 16) == kPieceWideText ? 2 : 1;
  return kOk;
}

}  // namespace qd
