// The steps the process tables of fonts and section formats share: entries kept sorted by a
// 16-bit id with a reference count, a new entry under the lowest free id, the array sized
// by the growable-array rule.
//
// An Entry has `uint16_t id` and `int32_t references`, is default-constructible and
// move-assignable; the tables own what an entry points to and free it themselves.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "core/errors.h"
#include "store/growable_array.h"
#include "store/store_errors.h"

namespace qd {

// The index of the entry with the id, -1 when absent.
template <typename Entry>
int FindIdEntryIndex(const Entry* entries, int count, int16_t id) {
  for (int i = 0; i < count; ++i) {
    if (entries[i].id == static_cast<uint16_t>(id)) return i;
  }
  return -1;
}

// Where a new entry goes: ids run 1, 2, 3 ... up to the first gap.
template <typename Entry>
int LowestFreeIdIndex(const Entry* entries, int count) {
  int index = 0;
  while (index < count && entries[index].id == index + 1) ++index;
  return index;
}

// Resizes for `needed` entries, moving the kept ones; false when memory is short (the old
// array then stays).
template <typename Entry>
[[nodiscard]] bool ResizeIdEntryArray(Entry** entries, uint16_t* capacity, uint16_t count, uint16_t needed) {
  const uint16_t wanted = GrowableCapacityFor(*capacity, needed);
  if (wanted == *capacity) return true;
  Entry* moved = nullptr;
  if (wanted > 0) {
    moved = new (std::nothrow) Entry[wanted]();
    if (moved == nullptr) return false;
    const int kept = count < wanted ? count : wanted;
    for (int i = 0; i < kept; ++i) moved[i] = std::move((*entries)[i]);
  }
  delete[] *entries;
  *entries = moved;
  *capacity = wanted;
  return true;
}

// One more reference; *id becomes 0 when the table does not hold it.
template <typename Entry>
[[nodiscard]] ErrorCode AddIdEntryReference(Entry* entries, int count, int16_t* id) {
  if (count == 0) return store_errors::kTableEmpty;
  const int index = FindIdEntryIndex(entries, count, *id);
  if (index < 0) {
    *id = 0;
    return kOk;
  }
  ++entries[index].references;
  return kOk;
}

// One reference less (all with force). *emptied is the entry's index when it has none left
// (the caller removes it), else -1.
template <typename Entry>
[[nodiscard]] ErrorCode DropIdEntryReference(Entry* entries, int count, int16_t id, bool force, int* emptied) {
  *emptied = -1;
  if (count == 0) return store_errors::kReleaseEmpty;
  const int index = FindIdEntryIndex(entries, count, id);
  if (index < 0) return store_errors::kReleaseUnknownId;
  Entry& entry = entries[index];
  entry.references = force ? 0 : entry.references - 1;
  if (entry.references <= 0) *emptied = index;
  return kOk;
}

}  // namespace qd
