/*
 * Copies packed records into single memory blocks that can outlive the caller's data. A section
 * record is copied together with the column values behind it, while a record with strings gets
 * them appended and its pointers moved to the copies. Both return null when the block cannot be
 * allocated.
 */
#include "undo/flat_copies.h"

#include <cstdint>
#include <cstring>

#include "undo/undo_blocks.h"

namespace qd {
namespace {

constexpr size_t kSectionRecordSize = 104;
constexpr size_t kColumnCountAt = 44;
constexpr size_t kColumnArrayAt = 56;

}  // namespace

HGLOBAL CopySectionRecordForUndo(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  uint16_t columns = 0;
  std::memcpy(&columns, bytes + kColumnCountAt, sizeof(columns));
  // Three columns need 2 * 3 - 1 = 5 values, so 20 bytes follow the 104 of the record; one column
  // or none needs no values.
  const size_t values = columns > 1 ? 2u * columns - 1 : 0;
  HGLOBAL copy = AllocCopyBlock(record, kSectionRecordSize + values * sizeof(int32_t));
  if (copy == nullptr) return nullptr;
  auto* out = static_cast<uint8_t*>(static_cast<void*>(copy));
  // The array pointer is cleared so the copy does not keep an address owned by the caller.
  const void* none = nullptr;
  std::memcpy(out + kColumnArrayAt, &none, sizeof(none));
  return copy;
}

HGLOBAL CopyRecordWithStrings(const void* record, size_t size, const size_t* pointer_offsets, int pointers) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  // Strings start at an even offset, so a record of 31 bytes has them from 32.
  const size_t strings_at = (size + alignof(WCHAR) - 1) & ~(alignof(WCHAR) - 1);
  size_t total = strings_at;
  const WCHAR* strings[4] = {};
  pointers = pointers < 4 ? pointers : 4;
  for (int i = 0; i < pointers; ++i) {
    std::memcpy(&strings[i], bytes + pointer_offsets[i], sizeof(WCHAR*));
    if (strings[i] != nullptr) total += sizeof(WCHAR) * (WideLength(strings[i]) + 1);
  }
  HGLOBAL block = AllocCopyBlock(nullptr, total);
  if (block == nullptr) return nullptr;
  auto* out = reinterpret_cast<uint8_t*>(block);
  std::memcpy(out, bytes, size);
  size_t at = strings_at;
  for (int i = 0; i < pointers; ++i) {
    // A null pointer was already copied with the record and stays null.
    if (strings[i] == nullptr) continue;
    const size_t n = sizeof(WCHAR) * (WideLength(strings[i]) + 1);
    std::memcpy(out + at, strings[i], n);
    WCHAR* copy = reinterpret_cast<WCHAR*>(out + at);
    std::memcpy(out + pointer_offsets[i], &copy, sizeof(copy));
    at += n;
  }
  return block;
}

}  // namespace qd
