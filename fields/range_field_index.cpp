/*
 * Keeps the bookkeeping that lets an edit avoid a pass over all entries. During a length watch the
 * first 16 entries touched or added are noted by id and index; WatchRangeFieldLength must run
 * before the positions change, WatchAddedRangeField after the entry is placed.
 * FirstRangeFieldReaching relies on fully_merged and longest_bound, so a writer that breaks the
 * start order has to call LoseRangeFieldOrder, or the search could skip covering entries.
 */
#include "fields/range_field_index.h"

#include <algorithm>

#include "fields/range_field_list.h"

namespace qd {

void WatchRangeFieldLength(RangeFieldList* list, RangeFieldEntry* entry) {
  if (!list->watching_lengths || entry->remembered_length != kNoRememberedLength) return;
  // Stored before the room check, so after an overflow the entry still knows its old length and
  // only the record of it is missing.
  entry->remembered_length = entry->end - entry->start;
  list->lengths_set = true;
  if (list->watched_count == kWatchedLengths) {
    list->watch_overflowed = true;
    return;
  }
  list->watched_ids[list->watched_count] = entry->id;
  list->watched_at[list->watched_count] = static_cast<uint16_t>(entry - list->entries);
  ++list->watched_count;
}

void WatchAddedRangeField(RangeFieldList* list, int index) {
  RangeFieldEntry& entry = list->entries[index];
  entry.remembered_length = kNoRememberedLength;
  if (!list->watching_lengths) return;
  entry.remembered_length = kAddedDuringWatch;
  list->lengths_set = true;
  if (list->watched_count == kWatchedLengths) {
    list->watch_overflowed = true;
    return;
  }
  list->watched_ids[list->watched_count] = entry.id;
  list->watched_at[list->watched_count] = static_cast<uint16_t>(index);
  ++list->watched_count;
}

void ForgetRangeFieldLengths(RangeFieldList* list) {
  for (int i = 0; i < list->count; ++i) list->entries[i].remembered_length = kNoRememberedLength;
  list->lengths_set = false;
  list->watching_lengths = false;
  list->watch_overflowed = false;
  list->watched_count = 0;
}

void LoseRangeFieldOrder(RangeFieldList* list) { list->fully_merged = false; }

void NoteRangeFieldLength(RangeFieldList* list, int32_t length) {
  list->longest_bound = std::max(list->longest_bound, length);
}

bool IsInStartOrder(const RangeFieldList& list, int32_t* longest) {
  int32_t most = 0;
  for (int i = 0; i < list.count; ++i) {
    const RangeFieldEntry& entry = list.entries[i];
    if (entry.end < entry.start || (i > 0 && entry.start < list.entries[i - 1].start)) return false;
    most = std::max(most, entry.end - entry.start);
  }
  *longest = most;
  return true;
}

int FirstRangeFieldReaching(const RangeFieldList& list, int32_t position) {
  if (!list.fully_merged || list.entries == nullptr) return 0;
  // An entry covering the position starts after position - longest.
  const int64_t after = static_cast<int64_t>(position) - list.longest_bound;
  // With position 50 and longest_bound 10, entries starting at 40 or earlier end by 50 and are
  // skipped; the first one starting at 41 or later is returned.
  const RangeFieldEntry* first =
      std::partition_point(list.entries, list.entries + list.count,
                           [after](const RangeFieldEntry& entry) { return entry.start <= after; });
  return static_cast<int>(first - list.entries);
}

}  // namespace qd
