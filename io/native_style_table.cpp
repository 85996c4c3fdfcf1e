// The trailer's style table (see native_style_table.h).
#include "io/native_style_table.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/save_string_pool.h"
#include "format/style_record.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"

namespace qd {
namespace {

// Where the style records and the string block lie in a trailer, after checking both.
struct StyleSpans {
  uint32_t count;
  size_t records;  // offset of the first record
  size_t record_bytes;
  size_t strings;
  uint16_t string_count;
};

// Gives out spans only after the whole layout has been checked, so the code that copies from them
// needs no bounds tests of its own. On an error spans is left as it was.
ErrorCode LocateStyles(const uint8_t* trailer, size_t length, StyleSpans* spans) {
  DocumentRecord record{};
  if (!ReadAt(trailer, length, 0, &record)) return kErrorStyleTable;
  // Two runs of string bytes lie between the document record and the first style. Adding in 64
  // bits keeps large stored sizes from wrapping.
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
    // A name of "ab" takes 6 bytes with its terminator, so its record must be exactly the head
    // plus 6. Reading the last unit proves both that the record ends inside the trailer and that
    // the name is terminated.
    if (size != native_size::kStyleRecordHead + name || name < 2 || name % 2 != 0 ||
        !ReadAt(trailer, length, static_cast<size_t>(at + size - 2), &last) || last != 0) {
      return kErrorStyleTable;
    }
    at += size;
  }
  // Needed for a trailer without styles, where the loop has tested nothing; the subtraction in the
  // next call would wrap if the position lay past the end.
  if (at > length) return kErrorStyleTable;
  const uint64_t strings = GetStringPoolSize(trailer + at, length - static_cast<size_t>(at), record.string_count);
  // Walking the strings must give the very size the record states, so a wrong count or a stray
  // zero unit is refused.
  if (strings == kWalkOverrun || strings != record.string_bytes) return kErrorStyleTable;
  const size_t first = sizeof(record) + size_t{record.trailer_string_bytes} + record.kept_string_bytes;
  *spans = StyleSpans{record.style_count, first, static_cast<size_t>(at) - first, static_cast<size_t>(at),
                      record.string_count};
  return kOk;
}

ErrorCode WalkStyles(const uint8_t* trailer, size_t length, uint32_t* count) {
  StyleSpans spans{};
  const ErrorCode rc = LocateStyles(trailer, length, &spans);
  *count = rc == kOk ? spans.count : 0;
  return rc;
}

// The trailer's string block as a pool with the ids of the block, even where texts repeat.
ErrorCode PoolFromBlock(const uint8_t* strings, uint16_t count, SaveStringPool* pool) {
  *pool = SaveStringPool{};
  if (count == 0) return kOk;
  // The entries start zeroed, so those not yet filled hold no text pointer if a later allocation
  // fails.
  pool->entries = new (std::nothrow) PoolEntry[count]();
  if (pool->entries == nullptr) return kErrorStylePoolMemory;
  pool->capacity = count;
  const auto* text = reinterpret_cast<const char16_t*>(strings);
  for (uint16_t i = 0; i < count; ++i) {
    size_t n = 0;
    char16_t unit = 0;
    // There is no bound here: the block must have passed LocateStyles, which found a terminator
    // for each of the count strings. n ends up counting the terminator, so "ab" gives 3 units and
    // 6 bytes are copied.
    do std::memcpy(&unit, reinterpret_cast<const uint8_t*>(text) + 2 * n++, 2);
    while (unit != 0);
    auto* copy = new (std::nothrow) WCHAR[n];
    if (copy == nullptr) {
      FreeStringPool(pool);
      return kErrorStylePoolMemory;
    }
    std::memcpy(copy, text, 2 * n);
    // The id is the place in the block counted from 1, and repeated texts keep separate ids. Being
    // at most count, it fits in 16 bits.
    pool->entries[i] = PoolEntry{static_cast<uint16_t>(i + 1), 1, copy};
    // The count grows only once its entry is filled, so a pool given up halfway counts just the
    // finished ones.
    pool->count = static_cast<uint16_t>(i + 1);
    text += n;
  }
  return kOk;
}

// The trailer's bytes, read whole (a file holds them, or no allocation is made).
ErrorCode ReadTrailer(HANDLE file, NativeCursor* cursor, uint32_t piece_count, uint32_t object_count,
                      const WalkedPieces* walked, std::vector<uint8_t>* trailer) {
  trailer->clear();
  uint64_t at = 0;
  ErrorCode rc = GetPiecesAndObjectsSize(file, cursor, piece_count, object_count, &at, walked);
  if (rc != kOk) return rc;
  uint32_t reserved = 0;
  uint32_t length = 0;
  // The offset found is that of the length word; the 4 bytes in front of it must be zero and are
  // read first. It is at least 4 even without pieces or objects, so the subtraction cannot wrap.
  rc = SkipNativeBytes(file, cursor, at - 4);
  if (rc == kOk) rc = ReadNativeBytes(file, cursor, &reserved, sizeof(reserved));
  if (rc == kOk) rc = ReadNativeBytes(file, cursor, &length, sizeof(length));
  if (rc == kOk && reserved != 0) rc = kErrorStyleTable;
  // A length of 0 is no error: the vector stays empty, which the caller takes as having no styles.
  if (rc != kOk || length == 0) return rc;
  const uint64_t here = TellNativeSource(file, cursor);
  // A trial skip over the trailer: a damaged length fails here, before memory of that size is
  // asked for.
  rc = SkipNativeBytes(file, cursor, length);
  if (rc != kOk) return rc;
  SeekNativeSource(file, cursor, here);
  trailer->resize(length);
  return ReadNativeBytes(file, cursor, trailer->data(), length);
}

}  // namespace

ErrorCode ReadStyleTable(HANDLE file, NativeCursor* cursor, uint32_t piece_count, uint32_t object_count,
                         NativeStyleTable* target, const WalkedPieces* walked) {
  // A target can be filled only once. One that still holds a table is emptied and refused, so the
  // caller loses the old table as well.
  if (target->records != nullptr || target->table.records != nullptr) {
    FreeStyleTable(target);
    return kErrorStyleTableTaken;
  }
  const uint64_t start = TellNativeSource(file, cursor);
  std::vector<uint8_t> trailer;
  ErrorCode rc = ReadTrailer(file, cursor, piece_count, object_count, walked, &trailer);
  // Put back before the result is looked at, so the caller finds the source at the first piece on
  // success and on failure.
  SeekNativeSource(file, cursor, start);
  if (rc != kOk || trailer.empty()) return rc;
  StyleSpans spans{};
  rc = LocateStyles(trailer.data(), trailer.size(), &spans);
  if (rc != kOk || spans.count == 0) return rc;
  SaveStringPool pool;
  rc = PoolFromBlock(trailer.data() + spans.strings, spans.string_count, &pool);
  if (rc != kOk) return rc;
  // The trailer vector ends with this call, so the records move to a block the target owns and
  // FreeStyleTable deletes.
  target->records = new (std::nothrow) uint8_t[spans.record_bytes];
  if (target->records == nullptr) rc = kErrorStyleTableMemory;
  if (rc == kOk) {
    std::memcpy(target->records, trailer.data() + spans.records, spans.record_bytes);
    if (!ReadStyleRecords(target->records, spans.record_bytes, spans.count, pool, &target->table)) rc = kErrorStyleTable;
  }
  FreeStringPool(&pool);
  // Takes back a half-built table along with the record copy, which leaves nothing for the caller
  // to free after an error.
  if (rc != kOk) FreeStyleTable(target);
  return rc;
}

void FreeStyleTable(NativeStyleTable* table) {
  FreeLoadedStyleTable(&table->table);
  delete[] table->records;
  // ReadStyleTable refuses a target whose pointer is still set, so it is cleared to let the target
  // be filled again; a second free then deletes null, which does nothing.
  table->records = nullptr;
}

// Answers 0 styles without an error when the trailer is empty, and 0 with the error when it is
// damaged. Nothing is loaded, and the source ends where it began.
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
      // An image in memory is walked in place without a copy, so the length must first be held
      // against the bytes left.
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
  // Reached on the error roads as well; the early return above needs no such step, because
  // GetPiecesAndObjectsSize restores the position itself.
  SeekNativeSource(file, cursor, start);
  return rc;
}

}  // namespace qd
