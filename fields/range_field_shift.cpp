// Range-field positions after edits.
#include "fields/range_field_shift.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_index.h"
#include "fields/range_field_list.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr ErrorCode kRangeFieldNoItems = 0x3057;
constexpr uint32_t kEditTyped = 0x10;
constexpr uint32_t kEditIntoEntryStart = 0x800;
constexpr uint32_t kEditOutsideEntryEnd = 0x1000;
constexpr uint32_t kFlagLockedEnd = 0x40;

// Text inserted at an entry's start goes before the entry unless the edit asks to go into
// it; a list whose starts always move ignores that wish. A target keeps its place (text goes
// after it), and an emptied entry that survived being typed over takes the typed text.
bool StartMovesAtStart(const RangeFieldList& list, const RangeFieldEntry& entry, uint32_t edit_flags) {
  const uint32_t behaviour = RangeBehaviour(list);
  if ((behaviour & kRangePositionOnly) != 0) return false;
  if ((behaviour & kRangeInsertAtStartMoves) != 0) return true;
  // Its start stays while its end may move, so an entry left at 6..6 becomes 6..9 when three
  // characters are typed at 6.
  if (entry.start == entry.end && (behaviour & kRangeEndInclusive) != 0) return false;
  return (edit_flags & kEditIntoEntryStart) == 0;
}

void ShiftForInsertion(RangeFieldList* list, int n, int32_t p, uint32_t edit_flags) {
  const uint32_t behaviour = RangeBehaviour(*list);
  const bool position_only = (behaviour & kRangePositionOnly) != 0;
  const bool end_at_p_moves = (behaviour & kRangeEndInclusive) != 0 && (edit_flags & kEditOutsideEntryEnd) == 0;
  // Where every entry takes the same rule at its start, no entry passes another and no pair
  // comes to touch: the merged order holds.
  const bool uniform = (behaviour & (kRangePositionOnly | kRangeEndInclusive)) == 0;
  if (!uniform) LoseRangeFieldOrder(list);
  const bool keeps_order = uniform && list->fully_merged;
  RangeFieldEntry* entries = list->entries;
  const int count = list->count;
  int from = 0;
  int behind = count;
  if (keeps_order) {
    // In start order, an entry starting more than the longest length before p ends before
    // it and stays; every entry starting after p moves.
    const int64_t before = static_cast<int64_t>(p) - list->longest_bound;
    // This relies on no entry being longer than longest_bound: with p = 100 and a bound of 20, a
    // start below 80 means an end below 100. The subtraction is done in 64 bits so that it cannot
    // overflow.
    from = static_cast<int>(std::partition_point(entries, entries + count,
                                                 [before](const RangeFieldEntry& e) { return e.start < before; }) -
                            entries);
    behind = static_cast<int>(
        std::partition_point(entries + from, entries + count, [p](const RangeFieldEntry& e) { return e.start <= p; }) -
        entries);
    for (int i = behind; i < count; ++i) {
      RangeFieldEntry& entry = entries[i];
      if (entry.end > p) {
        entry.start += n;
        entry.end += n;
        continue;
      }
      WatchRangeFieldLength(list, &entry);
      entry.start += n;
      NoteRangeFieldLength(list, entry.end - entry.start);
    }
  }
  for (int i = from; i < behind; ++i) {
    RangeFieldEntry& entry = entries[i];
    const bool start_moves = entry.start > p || (entry.start == p && StartMovesAtStart(*list, entry, edit_flags));
    const bool end_moves = entry.end > p || (entry.end == p && end_at_p_moves);
    if (position_only) {
      if (start_moves) entry.start += n;
      entry.end = entry.start;
      continue;
    }
    if (start_moves != end_moves) {
      // Only one end moves, so the length changes: the old one must be seen before the assignment,
      // the new one reported after it for the sake of longest_bound.
      WatchRangeFieldLength(list, &entry);
      if (start_moves) entry.start += n;
      if (end_moves) entry.end += n;
      if (keeps_order) NoteRangeFieldLength(list, entry.end - entry.start);
      continue;
    }
    if (start_moves) {
      entry.start += n;
      entry.end += n;
    }
  }
}

// The deleted span is s..p. With m = 4 and p = 10, clip leaves 5 alone, pulls 8 from inside the
// span to its start 6, and moves 12 back to 8.
void ShiftForDeletion(RangeFieldList* list, int m, int32_t p) {
  const int32_t s = p - m;
  auto clip = [&](int32_t value) { return value <= s ? value : (value >= p ? value - m : s); };
  // Different starts inside the span all land on s, so the former order cannot be relied on.
  LoseRangeFieldOrder(list);
  for (int i = 0; i < list->count; ++i) {
    RangeFieldEntry& entry = list->entries[i];
    if (entry.end <= s) continue;
    const int32_t start = clip(entry.start);
    const int32_t end = clip(entry.end);
    if (end - start != entry.end - entry.start) WatchRangeFieldLength(list, &entry);
    entry.start = start;
    entry.end = end;
  }
}

// Keeps every entry inside the text of the given length, ends not before starts.
void ClampEntries(RangeFieldList* list, int32_t length) {
  LoseRangeFieldOrder(list);
  for (int i = 0; i < list->count; ++i) {
    RangeFieldEntry& entry = list->entries[i];
    // std::clamp needs a lower bound no greater than the upper one, so a negative length counts as
    // 0. The clamped start is then the lower bound for the end.
    const int32_t start = std::clamp(entry.start, 0, std::max(length, 0));
    const int32_t end = std::clamp(entry.end, start, std::max(length, 0));
    if (end - start != entry.end - entry.start) WatchRangeFieldLength(list, &entry);
    entry.start = start;
    entry.end = end;
  }
}

}  // namespace

// A deletion removes the entries it swallows before shifting the rest, because the shift would
// collapse them to empty ones and lose their extent. With count = -4 and position = 10 the span is
// 6..10. The shift runs even after a failed removal, as the remaining entries must still follow
// the text.
ErrorCode ShiftRangeFieldsForEdit(RangeFieldList* list, CEditorInstance* instance, int count, int32_t position,
                                  uint32_t edit_flags) {
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorRangeShift;
  if (count > 0) {
    ShiftForInsertion(list, count, position, edit_flags);
    return kOk;
  }
  if (count == 0) return kOk;
  // Typing over exactly an entry's text keeps the entry: the shift empties it, and the insertion
  // that follows can fill it again (see StartMovesAtStart).
  const bool keep_exact = (edit_flags & kEditTyped) != 0 && (RangeBehaviour(*list) & kRangeDropDeletedText) != 0;
  const ErrorCode removed = RemoveRangeFieldsInSpan(list, instance, position + count, position, keep_exact);
  ShiftForDeletion(list, -count, position);
  if (removed == kOk) return kOk;
  // The text is already shorter: no entry may point past it.
  if (instance != nullptr) ClampEntries(list, instance->document_length + count);
  return kErrorRangeShift;
}

ErrorCode RemoveRangeFieldsInSpan(RangeFieldList* list, CEditorInstance* instance, int32_t s, int32_t e,
                                  bool keep_exact) {
  if (list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorRangeSpanRemove;
  const bool position_only = (RangeBehaviour(*list) & kRangePositionOnly) != 0;
  ErrorCode result = kOk;
  int i = 0;
  // Stopping at the first start behind e is right only for entries in start order.
  while (i < list->count && list->entries[i].start <= e) {
    const RangeFieldEntry& entry = list->entries[i];
    bool goes = false;
    if (position_only) {
      // The start of the span is excluded: for 6..10 a position at 6 stays and one at 10 goes.
      goes = entry.start > s && entry.start <= e;
    } else if (entry.start >= s && entry.end <= e) {
      goes = true;
      if (keep_exact && entry.start == s && entry.end == e) {
        goes = false;
        list->marked_for_purge = true;
      }
    }
    if (!goes) {
      ++i;
      continue;
    }
    // After a removal i stays, because the next entry takes the freed slot; after a failure it
    // must advance, or the loop would try the same entry forever.
    if (RemoveRangeFieldEntry(list, instance, i + 1) != kOk) {
      result = kErrorRangeSpanRemove;
      ++i;
    }
  }
  return result;
}

ErrorCode CutRangeFieldSpan(RangeFieldList* list, CEditorInstance* instance, int index, int32_t s, int32_t e) {
  if (index < 1 || index > list->count || list->entries == nullptr) return kOk;
  RangeFieldEntry& entry = list->entries[index - 1];
  const int32_t a = entry.start;
  const int32_t b = entry.end;
  if (!(s < b && a < e)) return kOk;
  LoseRangeFieldOrder(list);
  WatchRangeFieldLength(list, &entry);
  if (a < s && e >= b) {
    entry.end = s;
    return kOk;
  }
  if (a >= s && e < b) {
    entry.start = e;
    return kOk;
  }
  if (a >= s && e >= b) return RemoveRangeFieldEntry(list, instance, index);
  // Split: the part behind the span becomes an entry of its own.
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = static_cast<WORD>(RangeKind(*list));
  info.start = e;
  info.length = b - e;
  info.flags = static_cast<SHORT>(entry.flags);
  info.color = entry.colour;
  info.percent = entry.percentage;
  info.user_value = entry.user_value;
  info.name = entry.name;
  info.time_low = entry.time_low;
  info.time_high = entry.time_high;
  info.request_flags = 2;
  // The entry is a reference into the list's array, so it is read and shortened before
  // AddRangeField changes that array. The two parts then do not overlap.
  entry.end = s;
  ErrorCode error = kOk;
  const uint32_t answer = AddRangeField(list, nullptr, instance, &info, false, &error);
  if (error != kOk) return error;
  (void)answer;
  return kOk;
}

bool RangeCoversLockedFieldEnd(const RangeFieldList* list, int32_t s, int32_t e) {
  if (list == nullptr || list->entries == nullptr) return false;
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& entry = list->entries[i];
    // Ends are exclusive, so this asks whether the entry's last character is in the span: for
    // 6..10 an end at 10 counts and one at 6 does not.
    if ((entry.flags & kFlagLockedEnd) != 0 && entry.end > s && entry.end <= e) return true;
  }
  return false;
}

ErrorCode RememberRangeFieldLengths(RangeFieldList* list) {
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kRangeFieldNoItems;
  // Lengths are taken as entries are about to change (WatchRangeFieldLength), not all here:
  // an entry nobody touches keeps its length.
  if (list->lengths_set) ForgetRangeFieldLengths(list);
  // This mode stores every length at once and does not start a watch, so
  // NotifyTrackedChangeResized later goes over the whole list.
  if (list->whole_passes) {
    for (int i = 0; i < list->count; ++i) list->entries[i].remembered_length = list->entries[i].end - list->entries[i].start;
    list->lengths_set = true;
    return kOk;
  }
  // Only the watch starts here. If lengths_set is still false when notices are due,
  // NotifyTrackedChangeResized ends the watch and sends none.
  list->watching_lengths = true;
  list->watch_overflowed = false;
  list->watched_count = 0;
  return kOk;
}

void NotifyTrackedChangeResized(RangeFieldList* list, CEditorInstance* instance) {
  if (list == nullptr || list->entries == nullptr) return;
  auto notify = [&](RangeFieldEntry& entry) {
    const int32_t length = entry.end - entry.start;
    const int32_t remembered = entry.remembered_length;
    if (remembered != kNoRememberedLength && remembered != kAddedDuringWatch && remembered != length &&
        instance != nullptr) {
      QueueNotification(instance, QDN_TRACKEDCHANGECHANGED, entry.id, 0);
    }
    entry.remembered_length = kNoRememberedLength;
  };
  if (!list->lengths_set) {
    list->watching_lengths = false;
    list->watched_count = 0;
    return;
  }
  // The watched entries, when all are still where they were seen, in list order.
  bool exact = list->watching_lengths && !list->watch_overflowed;
  uint16_t at[kWatchedLengths];
  const int n = list->watched_count;
  // Watched entries are known by index, and adding or removing entries shifts indexes, so each is
  // checked against the id seen there. One mismatch means a full pass, in which entries without a
  // remembered length stay silent.
  for (int k = 0; exact && k < n; ++k) {
    at[k] = list->watched_at[k];
    exact = at[k] < list->count && list->entries[at[k]].id == list->watched_ids[k];
  }
  if (!exact) {
    for (int i = 0; i < list->count; ++i) notify(list->entries[i]);
  } else {
    // Sorting the indexes sends the notices in the same order as the full pass would.
    std::sort(at, at + n);
    for (int k = 0; k < n; ++k) notify(list->entries[at[k]]);
  }
  list->lengths_set = false;
  list->watching_lengths = false;
  list->watch_overflowed = false;
  list->watched_count = 0;
}

}  // namespace qd
