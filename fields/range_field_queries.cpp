#include "fields/range_field_queries.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kDisplayMask = 0x407;
constexpr COLORREF kDefaultRangeColour = 0x00FFFF;  // yellow
constexpr COLORREF kOwnChangeColour = 0x0000FF;

bool Covers(const RangeFieldEntry& entry, int32_t position) {
  return entry.start <= position && position < entry.end;
}

}  // namespace

uint16_t GetRangeFieldDisplayFlags(const RangeFieldList& list, const RangeFieldEntry& /*entry*/) {
  return list.default_display & kDisplayMask;
}

COLORREF GetRangeFieldColor(const RangeFieldEntry& /*entry*/, uint8_t* alpha, COLORREF default_colour,
                            uint8_t default_alpha) {
  if (alpha) *alpha = default_alpha;
  return default_colour;
}

COLORREF DefaultRangeFieldColor(int /*kind*/) { return kDefaultRangeColour; }

int FindRangeFieldAtPosSkippingReplies(const RangeFieldList& list, int32_t position) {
  if (!list.entries) return 0;
  int found = 0;
  for (int i = 0; i < list.count; ++i) {
    const RangeFieldEntry& entry = list.entries[i];
    // Later entries that cover the position lie inside the earlier ones.
    if (Covers(entry, position)) found = i + 1;
  }
  while (found > 1 && (list.entries[found - 1].flags & kRangeFieldReply)) --found;
  return found;
}

int GetTrackedChangeAt(const CEditorInstance* instance, int32_t position, COLORREF* colour, uint32_t* kind,
                       uint32_t* shown_kind) {
  *colour = 0;
  *kind = 0;
  *shown_kind = 0;
  const RangeFieldList* list = instance->range_fields[kTrackedChangeKind];
  if (!list || !list->entries) return 0;
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& entry = list->entries[i];
    if (!Covers(entry, position)) continue;
    uint8_t alpha = 0;
    *colour = GetRangeFieldColor(entry, &alpha, kOwnChangeColour, 255);
    *kind = entry.flags & 0xF000;
    const bool shown = (GetRangeFieldDisplayFlags(*list, entry) & kDisplayShown) && !(entry.flags & kRangeFieldHidden);
    *shown_kind = shown ? *kind : 0;
    return i + 1;
  }
  return 0;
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
    if (last <= from || first >= to || (found && first >= *start)) continue;
    *start = static_cast<int>(std::max<int32_t>(first, 0));
    *end = static_cast<int>(std::min<int32_t>(last, block->length));
    found = true;
  }
  return found;
}

}  // namespace qd
