/*
 * Answers questions about the lists without changing them: which entry a request means, which
 * entries lie at a position, how they nest and how they are coloured. Indexes handed out are
 * 1-based, with 0 for none. The position scans stop at the first entry that starts after the
 * position, so they depend on start order; where several entries cover it, the last one usually
 * wins, but GetTrackedChangeAt goes by creation time.
 */
#include "fields/range_field_queries.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/user_names.h"
#include "core/wide_text.h"
#include "fields/range_field_index.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/cell_record.h"

namespace qd {
namespace {

constexpr uint16_t kDisplayMask = 0x407;
constexpr uint16_t kDisplayFromList = 0x400;
constexpr uint32_t kAutoColour = 0x8;
constexpr COLORREF kOwnChangeColour = 0x0000FF;
constexpr COLORREF kDefaultColours[7] = {0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF, 0x000000, 0x00FF00, 0x0000FF};

bool Empty(const WCHAR* text) { return text == nullptr || *text == 0; }

// An empty key finds an entry without text, not just any entry.
bool TextMatches(const WCHAR* entry_text, const WCHAR* key) {
  if (*key == 0) return Empty(entry_text);
  return !Empty(entry_text) && CompareWideText(entry_text, key) == 0;
}

// Compares the FILETIME halves, high part first; equal times are not later.
bool Later(const RangeFieldEntry& a, const RangeFieldEntry& b) {
  return a.time_high != b.time_high ? a.time_high > b.time_high : a.time_low > b.time_low;
}

}  // namespace

uint16_t GetRangeFieldDisplayFlags(const RangeFieldList& list, const RangeFieldEntry& entry) {
  // Masked to three bits, so the "use the list" bit itself is never returned.
  if ((entry.flags & kDisplayFromList) != 0) return list.default_display & 0x7;
  return static_cast<uint16_t>(entry.flags & kDisplayMask);
}

COLORREF GetRangeFieldColor(const RangeFieldEntry& entry, uint8_t* alpha, COLORREF default_colour,
                            uint8_t default_alpha) {
  if ((entry.flags & kAutoColour) == 0) {
    if (alpha) *alpha = entry.percentage;
    return entry.colour;
  }
  if (alpha) *alpha = default_alpha;
  if (Empty(entry.name)) return default_colour;
  // The same name gives the same colour everywhere. "AB" sums to 65 + 66 = 131, so red is 131,
  // green 262 % 255 = 7 and blue 255 - 131 = 124.
  uint32_t sum = 0;
  for (const WCHAR* c = entry.name; *c != 0; ++c) sum += *c;
  const uint32_t red = sum % 255;
  const uint32_t green = (2 * sum) % 255;
  const uint32_t blue = 255 - sum % 255;
  return red | green << 8 | blue << 16;
}

COLORREF DefaultRangeFieldColor(int kind) { return kind >= 0 && kind < 7 ? kDefaultColours[kind] : 0; }

uint8_t DefaultRangeFieldPercentage(int kind) { return kind == 5 ? 30 : 60; }

// An empty entry is covered only in an end-inclusive list, at its own position.
bool RangeFieldCovers(const RangeFieldList& list, const RangeFieldEntry& entry, int32_t position) {
  if (entry.start <= position && position < entry.end) return true;
  return position == entry.end && (RangeBehaviour(list) & kRangeEndInclusive) != 0;
}

int FindRangeFieldById(const RangeFieldList& list, uint16_t id) {
  if (id == 0 || list.entries == nullptr) return 0;
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].id == id) return i + 1;
  }
  return 0;
}

// The first key that is set decides, in the order id, index, user value, name, second string. A
// key without a match gives 0 and does not fall through to the next: an unknown id fails even
// beside a valid index.
int IdentifyRangeField(const RangeFieldList& list, const RangeFieldInfo& info) {
  if (list.entries == nullptr || list.count == 0) return 0;
  if (info.id != 0) return FindRangeFieldById(list, info.id);
  if (info.index != 0) return info.index <= list.count ? static_cast<int>(info.index) : 0;
  if (info.user_value != 0) {
    for (int i = 0; i < list.count; ++i) {
      if (list.entries[i].user_value == info.user_value) return i + 1;
    }
    return 0;
  }
  const WCHAR* name = info.name;
  if (name != nullptr) {
    for (int i = 0; i < list.count; ++i) {
      if (TextMatches(list.entries[i].name, name)) return i + 1;
    }
    return 0;
  }
  const WCHAR* second = info.second;
  if (second != nullptr) {
    for (int i = 0; i < list.count; ++i) {
      if (TextMatches(list.entries[i].second, second)) return i + 1;
    }
  }
  return 0;
}

// With entries 10 to 50 and 20 to 30, position 25 gives 2 and position 40 gives 1.
int FindRangeFieldAtPos(const RangeFieldList& list, int32_t position) {
  if (list.entries == nullptr) return 0;
  int found = 0;
  for (int i = 0; i < list.count && list.entries[i].start <= position; ++i) {
    if (RangeFieldCovers(list, list.entries[i], position)) found = i + 1;
  }
  return found;
}

int FindRangeFieldAtPosSkippingReplies(const RangeFieldList& list, int32_t position) {
  int found = FindRangeFieldAtPos(list, position);
  while (found > 1 && (list.entries[found - 1].flags & kRangeFieldReply)) --found;
  return found;
}

uint16_t FindRangeFieldIdAtPos(const RangeFieldList& list, int32_t position, int mode) {
  if (list.entries == nullptr) return 0;
  int i = 0;
  while (i < list.count && list.entries[i].start <= position) ++i;
  // After the loop i counts the entries starting at or before the position, so only the last of
  // them is tested. With 10 to 20 and 30 to 40, position 35 has i = 2 and is covered, so the
  // previous entry is the first; position 25 has i = 1, is not covered, and gives the first as
  // well.
  const bool covers = i > 0 && RangeFieldCovers(list, list.entries[i - 1], position);
  if (mode == 0) return covers ? list.entries[i - 1].id : 0;
  if (mode == 1) return i < list.count ? list.entries[i].id : 0;
  const int previous = covers ? i - 1 : i;
  return previous >= 1 ? list.entries[previous - 1].id : 0;
}

uint16_t FindRangeFieldInSpan(const RangeFieldList& list, int32_t position, int32_t length, int mode) {
  if (list.entries == nullptr) return 0;
  auto skipped = [&](int i) { return (list.entries[i].flags & (kRangeFieldHidden | kRangeFieldReply)) != 0; };
  int found = -1;
  int insertion = 0;
  for (int i = 0; i < list.count && list.entries[i].start <= position; ++i) {
    insertion = i + 1;
    if (skipped(i)) continue;
    const RangeFieldEntry& entry = list.entries[i];
    if (entry.start <= position && position < entry.end) found = i;
    // An entry matching the span exactly beats one that merely covers its start. For a span 10 to
    // 20 and entries 10 to 50, 10 to 20 and 10 to 15, the second is taken although the third
    // covers 10 too.
    if (entry.start == position && entry.end == position + length) {
      found = i;
      break;
    }
  }
  if (mode == 0) return found >= 0 ? list.entries[found].id : 0;
  if (mode == 1) {
    // With nothing found, the search starts where an entry at this position would be inserted.
    for (int i = found >= 0 ? found + 1 : insertion; i < list.count; ++i) {
      if (!skipped(i)) return list.entries[i].id;
    }
    return 0;
  }
  for (int i = found >= 0 ? found - 1 : insertion - 1; i >= 0; --i) {
    if (!skipped(i)) return list.entries[i].id;
  }
  return 0;
}

std::vector<uint16_t> ListRangeFieldIdsAtPos(const RangeFieldList& list, int32_t position) {
  std::vector<uint16_t> ids;
  if (list.entries == nullptr) return ids;
  for (int i = 0; i < list.count && list.entries[i].start <= position; ++i) {
    if (RangeFieldCovers(list, list.entries[i], position)) ids.push_back(list.entries[i].id);
  }
  return ids;
}

// Only earlier entries can contain this one. For 10 to 90, 20 to 60 and 30 to 40, index 3 has
// level 3, innermost 2 and outermost 1; an entry inside no other has level 1.
int GetRangeFieldNesting(const RangeFieldList& list, int index, int* innermost, int* outermost) {
  if (innermost) *innermost = 0;
  if (outermost) *outermost = 0;
  if (index < 1 || index > list.count || list.entries == nullptr) return 0;
  const RangeFieldEntry& entry = list.entries[index - 1];
  int level = 1;
  for (int i = index - 1; i >= 1; --i) {
    const RangeFieldEntry& before = list.entries[i - 1];
    if (before.start <= entry.start && before.end >= entry.end) {
      ++level;
      if (innermost && *innermost == 0) *innermost = i;
      if (outermost) *outermost = i;
    }
  }
  return level;
}

int GetTrackedChangeAt(const CEditorInstance* instance, int32_t position, COLORREF* colour, uint32_t* kind,
                       uint32_t* shown_kind) {
  *colour = 0;
  *kind = 0;
  *shown_kind = 0;
  const RangeFieldList* list = instance->range_fields[kTrackedChangeKind];
  if (!list || !list->entries) return 0;
  int found = 0;
  for (int i = FirstRangeFieldReaching(*list, position); i < list->count && list->entries[i].start <= position; ++i) {
    const RangeFieldEntry& entry = list->entries[i];
    if (!(entry.start <= position && position < entry.end)) continue;
    if ((entry.flags & (kRangeFieldHidden | kRangeFieldReply)) != 0) continue;
    // Among overlapping changes the latest created wins, and the first in the list on equal times.
    if (found == 0 || Later(entry, list->entries[found - 1])) found = i + 1;
  }
  if (found == 0) return 0;
  const RangeFieldEntry& entry = list->entries[found - 1];
  if (!Empty(entry.name) && IsCurrentUserName(instance, entry.name)) {
    *colour = kOwnChangeColour;
  } else {
    *colour = GetRangeFieldColor(entry, nullptr, DefaultRangeFieldColor(kTrackedChangeKind), 60);
  }
  *kind = entry.flags & 0xF000;
  // A change that is not displayed still reports its kind, but 0 as shown kind.
  const bool shown = (GetRangeFieldDisplayFlags(*list, entry) & kDisplayShown) && !(entry.flags & kRangeFieldHidden);
  *shown_kind = shown ? *kind : 0;
  return found;
}

bool FindDeletedChangeInRange(const CEditorInstance* instance, const CTextBlock* block, int from, int to, int* start,
                              int* end) {
  const RangeFieldList* list = instance->range_fields[kTrackedChangeKind];
  if (!list || !list->entries || block == nullptr) return false;
  const int32_t base = GetBlockStartPos(instance, block);
  bool found = false;
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& entry = list->entries[i];
    if ((entry.flags & kTrackedDeletion) == 0) continue;
    const int32_t first = entry.start - base;
    const int32_t last = entry.end - base;
    // Offsets are relative to the block. In a block at 100, a deletion from 90 to 110 becomes -10
    // to 10, overlaps a search from 5 to 20, and is reported clipped to the block as 0 to 10, not
    // clipped to the search range.
    if (last <= from || first >= to || (found && first >= *start)) continue;
    *start = static_cast<int>(std::max<int32_t>(first, 0));
    *end = static_cast<int>(std::min<int32_t>(last, block->length));
    found = true;
  }
  return found;
}

bool IsCellInRange(const CEditorInstance* instance, const CTextBlock* block, int offset, int32_t start, int32_t end) {
  if (block == nullptr || block->cell_count() == 0) return false;
  const int cell = GetCellAtPos(offset, block);
  if (cell == 0) return false;
  const CellRecord& record = block->cells[static_cast<uint32_t>(cell - 1)];
  const int32_t base = GetBlockStartPos(instance, block);
  // The record counts from 1 and the end is inclusive: in a block at 100, a cell with first 1 and
  // last 5 lies in 100 to 104.
  return base + record.first - 1 >= start && base + record.last - 1 <= end;
}

}  // namespace qd
