/*
 * Keeps one list of range fields consistent while entries are added, merged and removed. Adding
 * checks the range against the entries present, copies the strings, takes an id, inserts by start
 * position and then merges neighbours that match; a notice follows only if the new id survived.
 * Removal frees the id at once but moves the entry, with its strings, to a second array where it
 * can still be looked up until that is cleared. The bitmap of used ids, the entry array and the
 * fully_merged flag are shared by these steps and must change together.
 */
#include "fields/range_field_entries.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/editor_instance.h"
#include "core/message_road.h"
#include "core/notifications.h"
#include "core/user_names.h"
#include "core/wide_string.h"
#include "core/wide_text.h"
#include "edit/selection_positions.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_index.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "qdwin/kernel.h"
#include "render/char_range_invalidation.h"

namespace qd {
namespace {

// Rows are indexed by the list's kind and columns by which notice: created, deleted, entered,
// left. A 0 means the kind has no such notice, and Notify then queues nothing.
constexpr uint16_t kNotices[7][4] = {
    {QDN_MARKEDRANGECREATED, QDN_MARKEDRANGEDELETED, QDN_MARKEDRANGEENTERED, QDN_MARKEDRANGELEFT},
    {QDN_REGIONCREATED, QDN_REGIONDELETED, QDN_REGIONENTERED, QDN_REGIONLEFT},
    {QDN_TRACKEDCHANGECREATED, QDN_TRACKEDCHANGEDELETED, 0, 0},
    {QDN_TARGETCREATED, QDN_TARGETDELETED, 0, 0},
    {QDN_TOCFIELDCREATED, QDN_TOCFIELDDELETED, QDN_TOCFIELDENTERED, QDN_TOCFIELDLEFT},
    {QDN_COMMENTCREATED, QDN_COMMENTDELETED, QDN_COMMENTENTERED, QDN_COMMENTLEFT},
    {QDN_FOOTNOTECREATED, QDN_FOOTNOTEDELETED, QDN_FOOTNOTEENTERED, QDN_FOOTNOTELEFT},
};
constexpr uint16_t kInitialIdMap = 8;
// 8192 bytes hold 65536 bits, enough for every 16-bit id; the map starts at 8 bytes, which is 64
// ids, and doubles up to here.
constexpr uint16_t kLargestIdMap = 8192;
constexpr uint32_t kFlagDisplayMask = 0x0407;
constexpr uint32_t kFlagListDisplay = 0x0400;
constexpr uint32_t kFlagAlways = 0x0002;
constexpr uint32_t kFlagMarker = 0x0004;
constexpr uint32_t kFlagAutoColour = 0x0008;
constexpr uint32_t kFlagNewState = 0x0010;
constexpr uint32_t kFlagLockedEnd = 0x0040;
constexpr uint32_t kFlagDeletable = 0x0080;
constexpr uint32_t kFlagReply = 0x0200;
constexpr uint32_t kChangeKindBits = 0xF000;
constexpr int kRegionKind = 1;
constexpr int kTargetKind = 3;
constexpr int kCommentKind = 5;
constexpr int kFootnoteKind = 6;
constexpr uint32_t kStyleShowTargets = 0x100000;

void Notify(CEditorInstance* instance, int kind, int which, uint16_t id) {
  const uint16_t code = RangeFieldNotice(kind, which);
  if (instance != nullptr && code != 0) QueueNotification(instance, code, id, 0);
}

// Grows or shrinks the array to hold n entries; false when it is in use or memory is short.
bool ResizeEntries(RangeFieldEntry** entries, uint16_t* capacity, uint16_t count, int n, int in_use) {
  // An array in use is not resized at all, even when a slot is free, so pointers into it stay
  // valid.
  if (in_use > 0) return false;
  if (n == 0) {
    delete[] *entries;
    *entries = nullptr;
    *capacity = 0;
    return true;
  }
  const int wanted = std::max(n, 2);
  // The slack avoids a new allocation for each small change: with 10 entries wanted, capacities 10
  // to 19 are kept as they are.
  if (*capacity >= wanted && *capacity < 2 * wanted) return true;
  int grown = wanted;
  // Growing at least doubles, so 9 wanted at capacity 8 gives 16. Shrinking goes down by at most
  // half per call, so 10 wanted at capacity 40 gives 20. The cap below keeps the result within the
  // 16-bit capacity.
  if (wanted > *capacity && wanted < 2 * *capacity) grown = 2 * *capacity;
  if (wanted < *capacity) grown = std::max(wanted, *capacity / 2);
  grown = std::min(grown, 0xFFFF);
  auto* fresh = new (std::nothrow) RangeFieldEntry[static_cast<size_t>(grown)]{};
  if (fresh == nullptr) return false;
  // A plain memory copy moves the string pointers along with the entries, so the old array is
  // deleted without freeing any strings. If the allocation failed, the old array is still in place
  // and valid.
  if (*entries != nullptr) std::memcpy(fresh, *entries, sizeof(RangeFieldEntry) * std::min<int>(count, grown));
  delete[] *entries;
  *entries = fresh;
  *capacity = static_cast<uint16_t>(grown);
  return true;
}

// The map only grows. The new bytes are zero, so the ids they add start out free.
bool GrowIdMap(RangeFieldList* list, uint16_t length) {
  if (length <= list->id_map_length) return true;
  auto* fresh = new (std::nothrow) uint8_t[length]{};
  if (fresh == nullptr) return false;
  if (list->id_map != nullptr) std::memcpy(fresh, list->id_map, list->id_map_length);
  delete[] list->id_map;
  list->id_map = fresh;
  list->id_map_length = length;
  return true;
}

// Ids start at 1, hence the id - 1: id 10 is bit 1 of byte 1. The map must already reach the id,
// since no bound is checked here.
void SetIdBit(RangeFieldList* list, uint16_t id) { list->id_map[(id - 1) / 8] |= static_cast<uint8_t>(1u << ((id - 1) % 8)); }

// Null stands both for an empty text and for a failed copy, so a caller that needs to tell them
// apart has to look at the source text again.
WCHAR* CopyText(const WCHAR* text) {
  if (text == nullptr || *text == 0) return nullptr;
  return CWideString::CloneText(text);
}

// Null and the empty string count as equal, which fits CopyText storing empty texts as null.
bool SameText(const WCHAR* a, const WCHAR* b) {
  const bool a_empty = a == nullptr || *a == 0;
  const bool b_empty = b == nullptr || *b == 0;
  if (a_empty || b_empty) return a_empty == b_empty;
  return CompareWideText(a, b) == 0;
}

// The end is exclusive: a field from 10 to 20 covers 19 but not 20.
bool Covers(const RangeFieldEntry& entry, int32_t position) { return entry.start <= position && position < entry.end; }

uint16_t DefaultPercentage(int kind) { return kind == kCommentKind ? 30 : 60; }

bool UsesAutoColour(int kind) { return kind == kRegionKind || kind == kTrackedChangeKind || kind == kCommentKind; }

void RepaintEntry(HWND window, CEditorInstance* instance, const RangeFieldList& list, const RangeFieldEntry& entry) {
  if (window == nullptr) return;
  const uint16_t display = GetRangeFieldDisplayFlags(list, entry);
  const bool target = RangeKind(list) == kTargetKind && (instance->style_options & kStyleShowTargets) != 0;
  if ((display & 0x3) != 0 || target) InvalidateCharRange(window, instance, nullptr, entry.start, entry.end);
}

// Steps 1 and 2 of adding: the range and its overlap status (0 when free or accepted).
uint32_t CheckRange(const RangeFieldList& list, CEditorInstance* instance, const RangeFieldInfo& info, int32_t* start,
                    int32_t* end) {
  const uint32_t behaviour = RangeBehaviour(list);
  const uint16_t parent = info.parent_id;
  // A position-only field has no extent: end equals start, and the position right behind the last
  // character is allowed. A start of -1 means the caret. Overlap is not checked for these kinds.
  if ((behaviour & kRangePositionOnly) != 0) {
    SelectionPositions selection{};
    GetSelectionPositions(instance, &selection);
    *start = info.start == -1 ? selection.caret : info.start;
    *end = *start;
    if (*start < 0 || *start > instance->document_length) return kRangeOutside;
    return 0;
  }
  // A reply takes over the range of its parent, whatever start and length the info holds; an
  // unknown parent is refused. The checks below still apply to that range.
  if (parent != 0 && parent != 0xFFFF) {
    const int index = FindRangeFieldById(list, parent);
    if (index == 0) return kRangeOutside;
    *start = list.entries[index - 1].start;
    *end = list.entries[index - 1].end;
  } else if (info.length == 0) {
    SelectionPositions selection{};
    GetSelectionPositions(instance, &selection);
    *start = std::min(selection.caret, selection.anchor);
    *end = std::max(selection.caret, selection.anchor);
    if (*start == *end) return kRangeEmpty;
    if (selection.caret_cell != selection.anchor_cell && selection.caret_cell != 0) return kRangeCellSelection;
  } else {
    // A negative length or a start below 0 is outside the text as much as an end past it.
    if (info.length < 0 || info.start < 0) return kRangeOutside;
    *start = info.start;
    *end = info.start + info.length;
  }
  if (*start == *end) return kRangeEmpty;
  if (*end > instance->document_length || *start < 0) return kRangeOutside;
  if ((behaviour & (kRangeOverlapFreely | kRangePositionOnly)) != 0) return 0;
  // Both are 1-based, 0 for none: i is the last entry starting at or before the new start, j the
  // last starting at or before the new end. Equal values mean that no entry starts inside the new
  // range.
  int i = 0;
  int j = 0;
  for (int k = 0; k < list.count; ++k) {
    if (list.entries[k].start <= *start) i = k + 1;
    if (list.entries[k].start <= *end) j = k + 1;
  }
  const RangeFieldEntry* entry_i = i > 0 ? &list.entries[i - 1] : nullptr;
  const RangeFieldEntry* entry_j = j > 0 ? &list.entries[j - 1] : nullptr;
  const bool c1 = entry_i != nullptr && Covers(*entry_i, *start);
  const bool c2 = entry_j != nullptr && Covers(*entry_j, *end);
  // Example: next to an entry from 10 to 20, a new range from 20 to 30 gives i = j = 1 with
  // neither end covered, so it is free.
  if (i == j && !c1 && !c2) return 0;
  if (entry_i != nullptr && entry_i->start == *start && entry_i->end == *end) return kRangeSameExists;
  const bool nests = (behaviour & (kRangeNests | kRangeNestsAndMerges)) != 0;
  // Ending where entry j starts is fine only for a range outside entry i or nested in it.
  if (j == i + 1 && entry_j->start == *end) {
    if (!c1) return 0;
    if (*end <= entry_i->end) return nests ? 0 : kRangeNoNesting;
    return kRangeOverlaps;
  }
  // The range lies wholly inside entry i. Inside an entry from 10 to 20, a range from 12 to 20
  // does not have its end covered, as ends are exclusive, so equal ends are accepted separately. A
  // range from 5 to 15 gives i = 0 and j = 1 and falls through to the overlap status.
  if (i == j && c1 && (c2 || *end == entry_i->end)) return nests ? 0 : kRangeNoNesting;
  return kRangeOverlaps;
}

// Appends an entry to the removed-entry list, which takes its strings; false (strings freed)
// when that list cannot grow.
void KeepRemoved(RangeFieldList* list, RangeFieldEntry entry) {
  // A removed entry no longer has a place in the text, so its range is reset; its id and strings
  // stay readable.
  entry.start = 0;
  entry.end = 0;
  if (list->removed_count == list->removed_capacity) {
    const int grown = std::min(std::max(4, 2 * list->removed_capacity), 0xFFFF);
    auto* fresh = list->removed_count < 0xFFFF ? new (std::nothrow) RangeFieldEntry[static_cast<size_t>(grown)]{} : nullptr;
    if (fresh == nullptr) {
      FreeRangeFieldStrings(&entry);
      return;
    }
    if (list->removed != nullptr) std::memcpy(fresh, list->removed, sizeof(RangeFieldEntry) * list->removed_count);
    delete[] list->removed;
    list->removed = fresh;
    list->removed_capacity = static_cast<uint16_t>(grown);
  }
  list->removed[list->removed_count++] = entry;
}

// Whether the later of two entries in start order merges into the first, nesting aside.
bool Joins(const RangeFieldList& list, const RangeFieldEntry& first, const RangeFieldEntry& later) {
  // Touching is enough: 0 to 5 and 5 to 9 join. Only the first one's end is compared, so the
  // caller must pass the entry with the lower start first. For tracked changes the kind bits must
  // match too, or different kinds of change would run together.
  const bool tracked = RangeKind(list) == kTrackedChangeKind;
  return first.end >= later.start && first.user_value == later.user_value && SameText(first.name, later.name) &&
         SameText(first.second, later.second) &&
         (!tracked || (first.flags & kChangeKindBits) == (later.flags & kChangeKindBits));
}

// In a list that merges at any depth, an entry that would stand right behind `first` and
// joins it ends up in it whatever the merge meets before: an earlier entry that takes the
// new one takes `first` as well.
bool JoinsAtAnyDepth(const RangeFieldList& list, const RangeFieldEntry& first, const RangeFieldEntry& later) {
  const uint32_t behaviour = RangeBehaviour(list);
  return (behaviour & kRangePositionOnly) == 0 && (behaviour & kRangeNestsAndMerges) != 0 && Joins(list, first, later);
}

// Takes the entry at a 0-based index out of the array (no notices, strings untouched).
void TakeOut(RangeFieldList* list, int at) {
  // The caller must have saved, freed or handed on the entry's strings, as the move overwrites its
  // slot. A failed shrink may be ignored, because the larger array still serves.
  std::memmove(list->entries + at, list->entries + at + 1, sizeof(RangeFieldEntry) * (list->count - at - 1u));
  --list->count;
  (void)ResizeEntries(&list->entries, &list->capacity, list->count, list->count, 0);
}

}  // namespace

uint16_t RangeFieldNotice(int kind, int which) {
  if (kind < 0 || kind > 6 || which < 0 || which > 3) return 0;
  return kNotices[kind][which];
}

// Hands out the lowest free id, so a freed id can soon belong to another field. Returns 0 when
// none is left or the map cannot grow.
uint16_t AllocRangeFieldId(RangeFieldList* list) {
  for (uint32_t byte = 0; byte < list->id_map_length; ++byte) {
    if (list->id_map[byte] == 0xFF) continue;
    for (uint32_t bit = 0; bit < 8; ++bit) {
      if ((list->id_map[byte] & (1u << bit)) != 0) continue;
      const uint32_t id = byte * 8 + bit + 1;
      // The last bit of a full-size map would be id 65536, which does not fit 16 bits.
      if (id > 0xFFFF) return 0;
      SetIdBit(list, static_cast<uint16_t>(id));
      return static_cast<uint16_t>(id);
    }
  }
  if (list->id_map_length >= kLargestIdMap) return 0;
  const uint16_t old_length = list->id_map_length;
  if (!GrowIdMap(list, old_length == 0 ? kInitialIdMap : static_cast<uint16_t>(2 * old_length))) return 0;
  // Every old bit was taken, so the first id of the added part is free: growing from 8 bytes gives
  // id 65.
  const uint16_t id = static_cast<uint16_t>(old_length * 8 + 1);
  SetIdBit(list, id);
  return id;
}

uint16_t ReserveRangeFieldId(RangeFieldList* list, uint16_t id) {
  if (id == 0) return AllocRangeFieldId(list);
  // Doubles until the map reaches the id: for 200 it goes 8, 16, 32 bytes, which covers 256 ids.
  // An id already in use is not an error; the caller then gets the lowest free one and must use
  // the returned value.
  uint32_t length = list->id_map_length == 0 ? kInitialIdMap : list->id_map_length;
  while (length < kLargestIdMap && length * 8 < id) length *= 2;
  if (!GrowIdMap(list, static_cast<uint16_t>(length))) return 0;
  if (!IsRangeFieldIdUsed(list, id)) {
    SetIdBit(list, id);
    return id;
  }
  return AllocRangeFieldId(list);
}

void FreeRangeFieldId(RangeFieldList* list, uint16_t id) {
  if (id == 0 || (id - 1) / 8 >= list->id_map_length) return;
  list->id_map[(id - 1) / 8] &= static_cast<uint8_t>(~(1u << ((id - 1) % 8)));
}

bool IsRangeFieldIdUsed(const RangeFieldList* list, uint16_t id) {
  if (id == 0 || list->id_map == nullptr || (id - 1) / 8 >= list->id_map_length) return false;
  return (list->id_map[(id - 1) / 8] & (1u << ((id - 1) % 8))) != 0;
}

// Opens a pair with NotifyRangeFieldIdChanges, which compares against this copy and discards it.
// An id freed and taken again in between looks unchanged and brings no notice.
void SnapshotRangeFieldIds(RangeFieldList* list) {
  delete[] list->id_snapshot;
  list->id_snapshot = nullptr;
  list->id_snapshot_length = 0;
  if (list->id_map_length == 0) return;
  list->id_snapshot = new (std::nothrow) uint8_t[list->id_map_length];
  if (list->id_snapshot == nullptr) return;
  std::memcpy(list->id_snapshot, list->id_map, list->id_map_length);
  list->id_snapshot_length = list->id_map_length;
}

void NotifyRangeFieldIdChanges(RangeFieldList* list, CEditorInstance* instance) {
  const int kind = RangeKind(*list);
  // The map may have grown since the snapshot, so the longer length is walked and bits beyond
  // either map read as unused.
  const uint32_t length = std::max(list->id_map_length, list->id_snapshot_length);
  auto bit = [](const uint8_t* map, uint16_t map_length, uint32_t id) {
    return map != nullptr && (id - 1) / 8 < map_length && (map[(id - 1) / 8] & (1u << ((id - 1) % 8))) != 0;
  };
  // Two passes, so that all created notices are queued before the first deleted one.
  for (int which = 0; which < 2; ++which) {
    for (uint32_t id = 1; id <= length * 8 && id <= 0xFFFF; ++id) {
      const bool now = bit(list->id_map, list->id_map_length, id);
      const bool before = bit(list->id_snapshot, list->id_snapshot_length, id);
      if (which == 0 ? (now && !before) : (before && !now)) Notify(instance, kind, which, static_cast<uint16_t>(id));
    }
  }
  delete[] list->id_snapshot;
  list->id_snapshot = nullptr;
  list->id_snapshot_length = 0;
}

void CurrentRangeFieldTime(uint32_t* low, uint32_t* high) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  *low = now.dwLowDateTime;
  *high = now.dwHighDateTime;
}

uint32_t AddRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, RangeFieldInfo* info,
                       bool repaint, ErrorCode* error) {
  if (error != nullptr) *error = kOk;
  const int kind = RangeKind(*list);
  int32_t start = 0;
  int32_t end = 0;
  const uint32_t status = CheckRange(*list, instance, *info, &start, &end);
  // A refusal leaves the low bit clear, for example 0x70000 for an overlap; success sets it, so
  // callers can test that bit alone.
  if (status != 0) return status << 16;
  // Everything that can fail comes before the id is taken.
  const uint16_t requested = info->id;
  WCHAR* name = CopyText(info->name);
  WCHAR* second = CopyText(info->second);
  CWideString author;
  // A comment without a name is given the current user's name, unless bit 2 of the request flags
  // forbids it.
  const bool wants_author = kind == kCommentKind && name == nullptr && (info->request_flags & 2) == 0;
  if (wants_author && ReadCurrentUserNameOf(instance, author)) name = CopyText(author.Buffer());
  // CopyText also returns null for empty texts, so a null copy is a failure only where the source
  // had characters.
  const bool strings_ok = (info->name == nullptr || *info->name == 0 || name != nullptr) &&
                          (info->second == nullptr || *info->second == 0 || second != nullptr);
  if (!strings_ok || list->count == 0xFFFF ||
      !ResizeEntries(&list->entries, &list->capacity, list->count, list->count + 1, list->in_use)) {
    delete[] name;
    delete[] second;
    if (error != nullptr) *error = kErrorRangeAdd;
    return 0;
  }
  const uint16_t id = requested != 0 ? ReserveRangeFieldId(list, requested) : AllocRangeFieldId(list);
  // No id could be had, so the copies are freed and the low bit stays clear. That sets this answer
  // apart from status 8 after a real merge.
  if (id == 0) {
    delete[] name;
    delete[] second;
    return kRangeMerged << 16;
  }
  int at = 0;
  // fully_merged is set only for a list found in start order, which the binary search needs. Both
  // ways find the first entry with a greater start, so a new entry goes behind those with an equal
  // start.
  if (list->fully_merged) {
    at = static_cast<int>(std::partition_point(list->entries, list->entries + list->count,
                                               [start](const RangeFieldEntry& e) { return e.start <= start; }) -
                          list->entries);
  } else {
    while (at < list->count && list->entries[at].start <= start) ++at;
  }
  // From here the entry owns the two copied strings; whichever path drops the entry must free
  // them.
  RangeFieldEntry entry{};
  entry.start = start;
  entry.end = end;
  entry.flags = static_cast<uint16_t>(info->flags);
  entry.colour = info->color;
  entry.percentage = info->percent;
  entry.user_value = info->user_value;
  entry.name = name;
  entry.second = second;
  entry.extra = info->extra;
  entry.id = id;
  entry.remembered_length = -1;
  // Kind rules.
  const bool reply = info->parent_id != 0 && info->parent_id != 0xFFFF && (RangeBehaviour(*list) & kRangePositionOnly) == 0;
  if (reply) entry.flags |= kFlagReply;
  if (kind == kTrackedChangeKind || kind == kCommentKind) {
    entry.flags |= kFlagNewState;
    entry.time_low = info->time_low;
    entry.time_high = info->time_high;
    // A time of zero in both halves means none was given, so the current time is stamped.
    if (entry.time_low == 0 && entry.time_high == 0) CurrentRangeFieldTime(&entry.time_low, &entry.time_high);
  }
  if (kind == kTargetKind) {
    // The display bits asked for are replaced by the marker bit. A target for which neither lock
    // nor deletion was requested becomes deletable.
    const uint32_t asked = entry.flags & (kFlagLockedEnd | kFlagDeletable);
    entry.flags = (entry.flags & ~kFlagDisplayMask) | kFlagMarker;
    if (asked == 0) entry.flags |= kFlagDeletable;
  }
  if ((entry.flags & kFlagDisplayMask) == 0) {
    const bool list_default = kind == kRegionKind || kind == kCommentKind || kind == kFootnoteKind;
    entry.flags |= list_default ? kFlagListDisplay : kFlagAlways;
  }
  // Colour and flag are kept in step both ways: the auto flag forces the kind's default colour and
  // percentage, and values that equal those defaults set the flag.
  if (UsesAutoColour(kind)) {
    const COLORREF default_colour = DefaultRangeFieldColor(kind);
    const uint8_t default_percentage = static_cast<uint8_t>(DefaultPercentage(kind));
    if ((entry.flags & kFlagAutoColour) != 0) {
      entry.colour = default_colour;
      entry.percentage = default_percentage;
    }
    if (entry.colour == default_colour && entry.percentage == default_percentage) entry.flags |= kFlagAutoColour;
  }
  if (kind != kFootnoteKind && at > 0 && JoinsAtAnyDepth(*list, list->entries[at - 1], entry)) {
    // Typing on at the end of a change: the merge below would take the new entry straight out
    // again, so it never goes in (the list is not moved twice for it); the rest of the merge
    // runs as ever.
    RangeFieldEntry& previous = list->entries[at - 1];
    WatchRangeFieldLength(list, &previous);
    previous.end = std::max(previous.end, entry.end);
    NoteRangeFieldLength(list, previous.end - previous.start);
    // Giving the id back is also the signal for the end of this method, which sees the id unused
    // and answers merged instead of announcing a creation.
    FreeRangeFieldId(list, id);
    FreeRangeFieldStrings(&entry);
    (void)ResizeEntries(&list->entries, &list->capacity, list->count, list->count, 0);
    // In a list merged before, only the grown entry can have come to join others.
    if (list->fully_merged) {
      (void)MergeRangeFieldsFrom(list, instance, at - 1, id);
    } else {
      (void)MergeRangeFields(list, instance, id);
    }
  } else {
    // The resize above made room for one more entry, so the tail can move up by one. The merge
    // afterwards may free the new id again, or move the entry to another index.
    std::memmove(list->entries + at + 1, list->entries + at, sizeof(RangeFieldEntry) * (list->count - at));
    ++list->count;
    list->entries[at] = entry;
    WatchAddedRangeField(list, at);
    if (kind != kFootnoteKind) (void)MergeRangeFields(list, instance, id);
  }
  // Uses the local copy, since the array slot may have moved or been merged away by now; its range
  // is the text that was added.
  if (repaint) RepaintEntry(window, instance, *list, entry);
  // Merged into an existing entry, which keeps its id: added, but nothing to announce.
  if (!IsRangeFieldIdUsed(list, id)) return kRangeMerged << 16 | 1;
  Notify(instance, kind, 0, id);
  // With length 0 the text was already selected by the user, so regions, and comments that are not
  // replies, are reported as entered right after being created.
  const bool from_selection = info->length == 0 && (RangeBehaviour(*list) & kRangePositionOnly) == 0;
  if (from_selection && kind == kRegionKind) Notify(instance, kind, 2, id);
  if (from_selection && kind == kCommentKind && !reply) Notify(instance, kind, 2, id);
  info->id = id;
  // Looked up afresh, because merging can shift entries after the insertion index was chosen.
  info->index = static_cast<DWORD>(FindRangeFieldById(*list, id));
  return kRangeAdded << 16 | 1;
}

int MergeRangeFieldsFrom(RangeFieldList* list, CEditorInstance* instance, int a, uint16_t new_id) {
  const bool merges_any_depth = (RangeBehaviour(*list) & kRangeNestsAndMerges) != 0;
  int merged = 0;
  int b = a + 1;
  while (b < list->count) {
    // References are taken anew on each turn, because TakeOut moves entries and may replace the
    // array.
    RangeFieldEntry& first = list->entries[a];
    RangeFieldEntry& later = list->entries[b];
    // Entries are in start order: none further on can touch this one.
    if (later.start > first.end) break;
    // Unless the list merges at any depth, only entries at the same nesting depth join, so an
    // inner field is not swallowed by the one around it.
    const bool joins = Joins(*list, first, later) &&
                       (merges_any_depth || GetRangeFieldNesting(*list, a + 1, nullptr, nullptr) ==
                                                GetRangeFieldNesting(*list, b + 1, nullptr, nullptr));
    if (!joins) {
      ++b;
      continue;
    }
    WatchRangeFieldLength(list, &first);
    // The longer end can reach further entries: 0 to 5, 5 to 9 and 9 to 12 become 0 to 12 in one
    // call that returns 2. The maximum matters when the later entry ends inside the first.
    first.end = std::max(first.end, later.end);
    NoteRangeFieldLength(list, first.end - first.start);
    // The older id survives a merge with the new entry, whichever of the two stands first. Here
    // the new one does, so it takes over the later entry's id and its own is freed, without any
    // notice.
    if (first.id == new_id) {
      WatchRangeFieldLength(list, &later);
      first.id = later.id;
      first.remembered_length = later.remembered_length;
      FreeRangeFieldId(list, new_id);
      FreeRangeFieldStrings(&later);
    } else if (later.id == new_id) {
      FreeRangeFieldId(list, new_id);
      FreeRangeFieldStrings(&later);
    } else {
      // Both entries existed before, so the later one really disappears: it is kept as removed,
      // which also takes its strings, and reported as deleted.
      const uint16_t gone = later.id;
      FreeRangeFieldId(list, gone);
      KeepRemoved(list, later);
      Notify(instance, RangeKind(*list), 1, gone);
      if (instance != nullptr) instance->behaviour_options |= kBehaviourRangeFieldsRemoved;
    }
    // b stays where it is, since the next entry has just moved into that slot.
    TakeOut(list, b);
    ++merged;
  }
  return merged;
}

int MergeRangeFields(RangeFieldList* list, CEditorInstance* instance, uint16_t new_id) {
  if ((RangeBehaviour(*list) & kRangePositionOnly) != 0) return 0;
  int merged = 0;
  for (int a = 0; a < list->count; ++a) {
    // Most entries touch none behind them: pass over those without the full test.
    while (a + 1 < list->count && list->entries[a + 1].start > list->entries[a].end) ++a;
    merged += MergeRangeFieldsFrom(list, instance, a, new_id);
  }
  // A whole pass over a list that merges at any depth leaves no pair to join.
  int32_t longest = 0;
  // AddRangeField relies on this flag for its binary search and for merging around a single entry,
  // so it must not be set for an unordered list. When it is false, the length bound is reset to 0
  // with it.
  list->fully_merged =
      !list->whole_passes && (RangeBehaviour(*list) & kRangeNestsAndMerges) != 0 && IsInStartOrder(*list, &longest);
  list->longest_bound = list->fully_merged ? longest : 0;
  return merged;
}

ErrorCode RemoveRangeFieldEntry(RangeFieldList* list, CEditorInstance* instance, int index) {
  if (list->count == 0 || index < 1 || index > list->count) return kErrorRangeRemoveEmpty;
  if (list->in_use > 0) return kErrorRangeInUseShrink;
  // A copy is needed because TakeOut overwrites the slot, while the id is still used for the
  // notice. The strings pass to the removed-entry list, or are freed there if it cannot grow.
  RangeFieldEntry entry = list->entries[index - 1];
  FreeRangeFieldId(list, entry.id);
  KeepRemoved(list, entry);
  const int kind = RangeKind(*list);
  Notify(instance, kind, 1, entry.id);
  if (kind == kFootnoteKind && list->renumber_from == 0) list->renumber_from = static_cast<uint16_t>(index);
  // The footnote's text leaves the text window with it (not on teardown, without an instance).
  if (kind == kFootnoteKind && instance != nullptr) DeleteFootnoteText(list, index);
  if (instance != nullptr) instance->behaviour_options |= kBehaviourRangeFieldsRemoved;
  // Taken out last, because DeleteFootnoteText is given the index while it still refers to this
  // entry.
  TakeOut(list, index - 1);
  return kOk;
}

ErrorCode ClearRangeFieldList(RangeFieldList* list, CEditorInstance* instance) {
  if (list->count > 0 && list->entries == nullptr) return kErrorRangeClear;
  // Works from the last entry down, so no remaining entry has to move. With an instance, a list in
  // use stops the clearing with an error.
  while (list->count > 0) {
    if (instance == nullptr) {
      FreeRangeFieldStrings(&list->entries[list->count - 1]);
      FreeRangeFieldId(list, list->entries[list->count - 1].id);
      --list->count;
      continue;
    }
    if (RemoveRangeFieldEntry(list, instance, list->count) != kOk) return kErrorRangeClear;
  }
  // Needed only on the silent path: with an instance, taking out the last entry already frees the
  // array through ResizeEntries.
  if (instance == nullptr) {
    delete[] list->entries;
    list->entries = nullptr;
    list->capacity = 0;
  }
  return kOk;
}

// Frees the strings the removed entries own; pointers obtained from FindRemovedRangeField are
// invalid afterwards.
void ClearRemovedRangeFields(RangeFieldList* list) {
  for (uint16_t i = 0; i < list->removed_count; ++i) FreeRangeFieldStrings(&list->removed[i]);
  delete[] list->removed;
  list->removed = nullptr;
  list->removed_count = 0;
  list->removed_capacity = 0;
}

int PurgeMarkedRangeFields(RangeFieldList* list, CEditorInstance* instance) {
  if (list == nullptr || !list->marked_for_purge) return 0;
  list->marked_for_purge = false;
  int removed = 0;
  // Going down keeps the index right, since a removal shifts only entries already visited. Entries
  // whose start equals their end are the empty ones.
  for (int i = list->count; i >= 1; --i) {
    if (list->entries[i - 1].start != list->entries[i - 1].end) continue;
    if (RemoveRangeFieldEntry(list, instance, i) == kOk) ++removed;
  }
  return removed;
}

const RangeFieldEntry* FindRemovedRangeField(const RangeFieldList* list, uint16_t id) {
  // Freed ids can be reused, so one id may occur twice here; the entry removed first is returned.
  for (uint16_t i = 0; i < list->removed_count; ++i) {
    if (list->removed[i].id == id) return &list->removed[i];
  }
  return nullptr;
}

}  // namespace qd
