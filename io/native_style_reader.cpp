// The trailer's style table read (see native_style_reader.h).
#include "io/native_style_reader.h"

#include <cstring>

#include "format/style_record.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "io/native_style_table.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorStyleMemory = 4375;
constexpr ErrorCode kErrorStylePool = 4382;

// The string block's strings into a pool whose ids are their places in the block.
ErrorCode PoolStrings(const uint8_t* block, size_t bytes, uint16_t count, SaveStringPool* pool) {
  size_t at = 0;
  std::vector<WCHAR> text;
  for (uint32_t i = 0; i < count; ++i) {
    text.clear();
    // Any value but zero gets the loop started. The zero unit is stored too, so the text handed to
    // the pool is terminated.
    uint16_t unit = 1;
    while (unit != 0) {
      if (!ReadAt(block, bytes, at, &unit)) return kErrorStylePool;
      text.push_back(unit);
      at += 2;
    }
    if (AddPoolString(pool, text.data()) == 0) return kErrorStylePool;
  }
  return kOk;
}

// Expects a trailer that CountStyleRecords has accepted, with the count it gave: the record sizes
// are added up here without checking the names again.
ErrorCode ReadStyles(const uint8_t* trailer, size_t length, uint32_t count, LoadedStyles* styles) {
  DocumentRecord record{};
  if (!ReadAt(trailer, length, 0, &record)) return kErrorStyleTable;
  const size_t first = sizeof(record) + size_t{record.trailer_string_bytes} + record.kept_string_bytes;
  size_t at = first;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (!ReadAt(trailer, length, at, &size)) return kErrorStyleTable;
    at += size;
  }
  // The copy is made before the records are read, because the table is built on the copy and not
  // on the trailer. The string block begins where the last record ends.
  styles->records.assign(trailer + first, trailer + at);
  ErrorCode rc = PoolStrings(trailer + at, length - at, record.string_count, &styles->strings);
  if (rc != kOk) return rc;
  // The pool must be filled by now, as the records are read against it.
  if (!ReadStyleRecords(styles->records.data(), styles->records.size(), count, styles->strings, &styles->table)) {
    return kErrorStyleMemory;
  }
  return kOk;
}

}  // namespace

ErrorCode ReadStyleTable(const NativeCursor& pieces, uint32_t piece_count, uint32_t object_count,
                         LoadedStyles* styles) {
  // Whatever the target held is released first, so one LoadedStyles can be used for several reads.
  FreeStyleTable(styles);
  NativeCursor cursor = pieces;
  uint32_t count = 0;
  // This also checks the style records and the string block, and leaves the cursor at the first
  // piece, from where the next call measures again.
  ErrorCode rc = CountStyleRecords(INVALID_HANDLE_VALUE, &cursor, piece_count, object_count, &count);
  if (rc != kOk || count == 0) return rc;
  uint64_t at = 0;
  rc = GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, piece_count, object_count, &at);
  uint32_t length = 0;
  if (rc == kOk) rc = SkipNativeBytes(INVALID_HANDLE_VALUE, &cursor, at);
  if (rc == kOk) rc = ReadNativeMemory(&cursor, &length, sizeof(length));
  // ReadStyles takes the trailer by pointer and length, so the bytes must be known to be there.
  if (rc == kOk && cursor.remaining() < length) rc = kErrorReadMemory;
  if (rc == kOk) rc = ReadStyles(cursor.at(), length, count, styles);
  if (rc != kOk) FreeStyleTable(styles);
  return rc;
}

void FreeStyleTable(LoadedStyles* styles) {
  // The table goes before the records its names point into.
  FreeLoadedStyleTable(&styles->table);
  styles->records.clear();
  FreeStringPool(&styles->strings);
}

}  // namespace qd
