/*
 * Reads and sets 64-bit file positions through calls that split them into two 32-bit halves, and
 * builds the read of a file's remainder on top.
 */
#include "io/file_position.h"

namespace qd {

uint64_t GetFilePosition(HANDLE file) {
  LONG high = 0;
  // A low half of 0xFFFFFFFF is also a valid result, as at position 0x1FFFFFFFF, so the last error
  // is cleared beforehand to tell it from failure.
  SetLastError(0);
  const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return UINT64_MAX;
  return (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
}

bool SetFilePosition(HANDLE file, uint64_t position) {
  LONG high = static_cast<LONG>(position >> 32);
  SetLastError(0);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != 0);
}

uint64_t GetFileLength(HANDLE file) {
  DWORD high = 0;
  SetLastError(0);
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) return UINT64_MAX;
  return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace qd

namespace qd {

bool ReadRestOfFile(HANDLE file, std::vector<uint8_t>* bytes) {
  bytes->clear();
  const uint64_t at = GetFilePosition(file);
  const uint64_t size = GetFileLength(file);
  // ReadFile takes a 32-bit count, so a longer remainder is refused.
  if (at == UINT64_MAX || size == UINT64_MAX || at > size || size - at > UINT32_MAX) return false;
  bytes->resize(static_cast<size_t>(size - at));
  DWORD read = 0;
  // At the file's end there is nothing to read, which counts as success.
  return bytes->empty() ||
         (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) && read == bytes->size());
}

}  // namespace qd
