// Range-field positions after edits; least form of the fields subsystem.
#include "fields/range_field_shift.h"

#include "core/editor_instance.h"
#include "fields/range_field_list.h"

namespace qd {
namespace {

constexpr ErrorCode kRangeFieldNoItems = 0x3057;

void ShiftForInsertion(RangeFieldList* list, int n, int32_t p, uint32_t edit_flags) {
  const uint32_t behaviour = RangeBehaviour(*list);
  for (int i = 0; i < list->count; ++i) {
    RangeFieldEntry& entry = list->entries[i];
    const bool start_moves =
        entry.start > p || (entry.start == p && ((edit_flags & 0x800) != 0 || (behaviour & kRangeInsertAtStartMoves) != 0));
    const bool end_moves = entry.end > p || (entry.end == p && (behaviour & kRangeEndInclusive) != 0 &&
                                             (edit_flags & 0x1000) == 0);
    if (start_moves) entry.start += n;
    if ((behaviour & kRangePositionOnly) != 0) {
      entry.end = entry.start;
    } else if (end_moves) {
      entry.end += n;
    }
  }
}

void ShiftForDeletion(RangeFieldList* list, int m, int32_t p, uint32_t edit_flags) {
  const int32_t from = p - m;
  const bool drop_deleted_text =
      (edit_flags & 0x10) != 0 && (RangeBehaviour(*list) & kRangeDropDeletedText) != 0;
  int kept = 0;
  for (int i = 0; i < list->count; ++i) {
    RangeFieldEntry entry = list->entries[i];
    const bool covered = entry.start >= from && entry.end <= p && (entry.start > from || entry.end < p);
    if (covered && (drop_deleted_text || entry.start < entry.end)) continue;
    auto clip = [&](int32_t value) { return value <= from ? value : (value >= p ? value - m : from); };
    entry.start = clip(entry.start);
    entry.end = clip(entry.end);
    list->entries[kept++] = entry;
  }
  list->count = static_cast<uint16_t>(kept);
}

}  // namespace

ErrorCode ShiftRangeFieldsForEdit(RangeFieldList* list, CEditorInstance* /*instance*/, int count,
                                  int32_t position, uint32_t edit_flags) {
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return 0x1087;
  if (count > 0) {
    ShiftForInsertion(list, count, position, edit_flags);
  } else if (count < 0) {
    ShiftForDeletion(list, -count, position, edit_flags);
  }
  return kOk;
}

ErrorCode RememberRangeFieldLengths(RangeFieldList* list) {
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kRangeFieldNoItems;
  for (int i = 0; i < list->count; ++i) list->entries[i].remembered_length = list->entries[i].end - list->entries[i].start;
  return kOk;
}

void NotifyTrackedChangeResized(RangeFieldList* list, CEditorInstance* /*instance*/) {
  if (list == nullptr || list->entries == nullptr) return;
  // Least form: the notification road for tracked changes is not built; forget the lengths.
  for (int i = 0; i < list->count; ++i) list->entries[i].remembered_length = -1;
}

int RecordTrackedChange(CEditorInstance* /*instance*/, int32_t /*position*/, int /*count*/,
                        uint32_t /*edit_flags*/) {
  return 0;
}

void TrackInsertedText(CEditorInstance* /*instance*/, CTextBlock* /*block*/, int /*offset*/,
                       int /*count*/, uint32_t /*edit_flags*/) {}

}  // namespace qd
