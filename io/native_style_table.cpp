// The trailer's style table (see native_style_table.h).
#include "io/native_style_table.h"

#include <vector>

#include "io/native_records.h"
#include "io/native_size_walkers.h"

namespace qd {
namespace {

ErrorCode WalkStyles(const uint8_t* trailer, size_t length, uint32_t* count) {
  DocumentRecord record{};
  if (!ReadAt(trailer, length, 0, &record)) return kErrorStyleTable;
  uint64_t at = sizeof(record) + uint64_t{record.trailer_string_bytes} + record.kept_string_bytes;
  for (uint32_t i = 0; i < record.style_count; ++i) {
    uint32_t size = 0;
    uint16_t name = 0;
    if (!ReadAt(trailer, length, static_cast<size_t>(at), &size) ||
        !ReadAt(trailer, length, static_cast<size_t>(at + native_size::kStyleNameLengthAt), &name)) {
      return kErrorStyleTable;
    }
    // The name: whole code units, terminated, and inside the record.
    char16_t last = 1;
    if (size != native_size::kStyleRecordHead + name || name < 2 || name % 2 != 0 ||
        !ReadAt(trailer, length, static_cast<size_t>(at + size - 2), &last) || last != 0) {
      return kErrorStyleTable;
    }
    at += size;
  }
  if (at > length) return kErrorStyleTable;
  const uint64_t strings = GetStringPoolSize(trailer + at, length - static_cast<size_t>(at), record.string_count);
  if (strings == kWalkOverrun || strings != record.string_bytes) return kErrorStyleTable;
  *count = record.style_count;
  return kOk;
}

}  // namespace

ErrorCode CountStyleRecords(HANDLE file, NativeCursor* cursor, uint32_t piece_count, uint32_t object_count,
                            uint32_t* count) {
  *count = 0;
  uint64_t at = 0;
  ErrorCode rc = GetPiecesAndObjectsSize(file, cursor, piece_count, object_count, &at);
  if (rc != kOk) return rc;
  const uint64_t start = TellNativeSource(file, cursor);
  uint32_t reserved = 0;
  uint32_t length = 0;
  rc = SkipNativeBytes(file, cursor, at - 4);
  if (rc == kOk) rc = ReadNativeBytes(file, cursor, &reserved, sizeof(reserved));
  if (rc == kOk) rc = ReadNativeBytes(file, cursor, &length, sizeof(length));
  if (rc == kOk && reserved != 0) rc = kErrorStyleTable;
  if (rc == kOk && length > 0) {
    std::vector<uint8_t> trailer;
    if (file == INVALID_HANDLE_VALUE) {
      if (cursor->remaining() < length) rc = kErrorReadMemory;
      else rc = WalkStyles(cursor->at(), length, count);
    } else if (const uint64_t here = TellNativeSource(file, cursor);
               (rc = SkipNativeBytes(file, cursor, length)) == kOk) {
      // The file holds the bytes: only then are they allocated.
      SeekNativeSource(file, cursor, here);
      trailer.resize(length);
      rc = ReadNativeBytes(file, cursor, trailer.data(), length);
      if (rc == kOk) rc = WalkStyles(trailer.data(), length, count);
    }
  }
  SeekNativeSource(file, cursor, start);
  return rc;
}

}  // namespace qd
