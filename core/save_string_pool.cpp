/*
 * Stores each distinct text once and hands out a small number for it, counting repeated additions.
 * Lookups walk the array and compare texts, so their cost grows with the number of entries. Adding
 * a new text makes room first, then obtains a buffer, then opens a gap at the position that keeps
 * the ids sorted. Clearing only turns entries into spare slots, whose buffers later additions take
 * over.
 */
#include "core/save_string_pool.h"

#include <new>

#include "core/wide_text.h"

namespace qd {
namespace {

// The largest value of a 16-bit id, since 0 is kept for "none".
constexpr uint32_t kMaxEntries = 65535;

// The lowest id not in use and the index where it goes, keeping the entries sorted.
uint16_t LowestFreeId(const SaveStringPool& pool, uint16_t* index) {
  // Walks while ids match their place: with ids 1, 2, 4 it stops at index 2 and gives 3.
  // AddPoolString calls it only below 65535 entries, so the id cannot wrap to 0.
  uint16_t id = 1;
  uint16_t i = 0;
  for (; i < pool.count && pool.entries[i].id == id; ++i) ++id;
  *index = i;
  return id;
}

bool RoomForOneMore(SaveStringPool* pool) {
  if (pool->count < pool->capacity) return true;
  // Capacity grows 4, 8, 16 and so on; 32768 would double to 65536, which no longer fits 16 bits,
  // and is cut to 65535.
  const uint32_t wanted = pool->capacity < 4 ? 4u : pool->capacity * 2u;
  const auto capacity = static_cast<uint16_t>(wanted > kMaxEntries ? kMaxEntries : wanted);
  if (capacity <= pool->count) return false;
  auto* entries = new (std::nothrow) PoolEntry[capacity];
  if (entries == nullptr) return false;
  // A full array has no spare slots: count + spare <= capacity.
  for (uint16_t i = 0; i < pool->count; ++i) entries[i] = pool->entries[i];
  delete[] pool->entries;
  pool->entries = entries;
  pool->capacity = capacity;
  return true;
}

// The text copied into the first spare slot's buffer when it is long enough, into a new one
// otherwise; the slot is no spare afterwards.
WCHAR* CopyText(SaveStringPool* pool, const WCHAR* text) {
  const int length = GetWideTextLength(text);
  WCHAR* copy = nullptr;
  if (pool->spare > 0) {
    WCHAR* kept = pool->entries[pool->count].text;
    pool->entries[pool->count].text = nullptr;
    --pool->spare;
    // A buffer's real size is not recorded, so the text in it stands for its size: one of ten
    // characters reused for three counts as three next time.
    if (GetWideTextLength(kept) >= length) {
      copy = kept;
    } else {
      delete[] kept;
    }
  }
  if (copy == nullptr) copy = new (std::nothrow) WCHAR[static_cast<size_t>(length) + 1];
  if (copy == nullptr) return nullptr;
  for (int i = 0; i < length; ++i) copy[i] = text[i];
  copy[length] = 0;
  return copy;
}

}  // namespace

uint16_t FindPoolText(const SaveStringPool* pool, const WCHAR* text) {
  if (pool == nullptr || text == nullptr) return 0;
  for (uint16_t i = 0; i < pool->count; ++i) {
    if (CompareWideText(pool->entries[i].text, text) == 0) return pool->entries[i].id;
  }
  return 0;
}

uint16_t AddPoolString(SaveStringPool* pool, const WCHAR* text) {
  if (pool == nullptr || text == nullptr) return 0;
  for (uint16_t i = 0; i < pool->count; ++i) {
    if (CompareWideText(pool->entries[i].text, text) == 0) {
      ++pool->entries[i].reference_count;
      return pool->entries[i].id;
    }
  }
  if (pool->count >= kMaxEntries || !RoomForOneMore(pool)) return 0;
  // Must come before the shift below, which overwrites the slot at count, where the first spare
  // buffer is kept.
  WCHAR* copy = CopyText(pool, text);
  if (copy == nullptr) return 0;
  uint16_t index = 0;
  const uint16_t id = LowestFreeId(*pool, &index);
  // Runs from the end downwards so that no entry is overwritten before it has moved.
  for (uint16_t i = pool->count; i > index; --i) pool->entries[i] = pool->entries[i - 1];
  pool->entries[index] = PoolEntry{id, 1, copy};
  ++pool->count;
  return id;
}

void FreeStringPool(SaveStringPool* pool) {
  if (pool == nullptr) return;
  // Spare slots own their buffers as well, so the loop runs past count.
  for (uint32_t i = 0; i < uint32_t{pool->count} + pool->spare; ++i) delete[] pool->entries[i].text;
  delete[] pool->entries;
  *pool = SaveStringPool{};
}

void ClearStringPool(SaveStringPool* pool) {
  if (pool == nullptr) return;
  // Entries and spares already adjoin, so nothing moves: 3 entries and 2 spares become 5 spares.
  // Their old ids and counts are replaced when a slot is filled again.
  pool->spare = static_cast<uint16_t>(pool->spare + pool->count);
  pool->count = 0;
}

}  // namespace qd
