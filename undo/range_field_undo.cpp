/*
 * Fills the undo record of a range-field message from the info its lParam points to. Each case
 * sets the kind, the positions where it knows them, and a copy of the info as the replay's block.
 * The flags returned tell the recorder which results drop the record and whether it carries
 * positions of its own; 0 means nothing is recorded.
 */
#include "undo/range_field_undo.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "edit/selection_positions.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "qd34.h"
#include "undo/flat_copies.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kSetKind = 3;
// Both tables are indexed by the range-field kind: adding kind 1 is recorded as 57, removing it as
// 58. An add outside 0 to 6 falls back to 65, but a removal is bounded only by ListOf, so
// kRemoveKinds must not have fewer entries than kRangeFieldListCount.
constexpr uint32_t kAddKinds[7] = {65, 57, 65, 59, 61, 63, 65};
constexpr uint32_t kRemoveKinds[7] = {66, 58, 2, 60, 62, 64, 71};

const RangeFieldList* ListOf(const CEditorInstance* instance, int kind) {
  return kind >= 0 && kind < kRangeFieldListCount ? instance->range_fields[kind] : nullptr;
}

}  // namespace

bool IsRangeFieldUndoMessage(UINT message) {
  return message == QDM_ADDRANGEFIELD || message == QDM_REMOVERANGEFIELD || message == QDM_SETRANGEFIELD ||
         message == QDM_ACCEPTCHANGE;
}

HGLOBAL CopyRangeFieldInfoForUndo(const void* source) {
  static constexpr size_t kStrings[] = {offsetof(RangeFieldInfo, name), offsetof(RangeFieldInfo, second)};
  return CopyRecordWithStrings(source, sizeof(RangeFieldInfo), kStrings, 2);
}

uint32_t CaptureRangeFieldUndo(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                               UndoRecord* record, ErrorCode* error) {
  if (lparam == 0) return 0;
  RangeFieldInfo info{};
  // Worked on as a local copy, so that an add can fill in the range without writing into the
  // sender's structure.
  std::memcpy(&info, reinterpret_cast<const void*>(lparam), sizeof(info));
  const int kind = info.kind;
  record->replay_message = message;
  // On a failed copy *error is set and null returned; the case then answers 0.
  auto copy_info = [&]() {
    record->lparam_block = CopyRangeFieldInfoForUndo(&info);
    if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
    return record->lparam_block;
  };
  switch (message) {
    case QDM_ADDRANGEFIELD: {
      record->kind = kind >= 0 && kind < 7 ? kAddKinds[kind] : 65;
      const int32_t length = info.length;
      if (length != 0) {
        record->caret_position = info.start;
        record->anchor_position = info.start + length;
      } else {
        // Without a length the selection is the range. It is written into the info, so the replay
        // does not depend on what is selected then: caret 9 and anchor 4 give start 4, length 5.
        SelectionPositions selection{};
        GetSelectionPositions(instance, &selection);
        info.start = std::min(selection.caret, selection.anchor);
        info.length = std::max(selection.caret, selection.anchor) - info.start;
      }
      if (copy_info() == nullptr) return 0;
      return length != 0 ? kRecDropOnLowZero | kRecOwnPositions : kRecDropOnLowZero;
    }
    case QDM_REMOVERANGEFIELD: {
      const RangeFieldList* list = ListOf(instance, kind);
      if (list == nullptr) return 0;
      // The index counts from 1 and 0 means not found, hence index - 1 below.
      const int index = IdentifyRangeField(*list, info);
      if (index == 0) return 0;
      record->kind = kRemoveKinds[kind];
      record->wparam_value = wparam;
      record->anchor_position = list->entries[index - 1].start;
      record->caret_position = list->entries[index - 1].end;
      if (copy_info() == nullptr) return 0;
      return kRecDropOnZero | kRecOwnPositions;
    }
    case QDM_SETRANGEFIELD:
      record->kind = kSetKind;
      if (copy_info() == nullptr) return 0;
      return kRecDropOnZero;
    case QDM_ACCEPTCHANGE: {
      const RangeFieldList* list = ListOf(instance, kTrackedChangeKind);
      if (list == nullptr) return 0;
      // An id takes precedence; only without one is the index used, and it must lie in 1 to count.
      const int index = info.id != 0 ? FindRangeFieldById(*list, info.id)
                                     : (info.index >= 1 && info.index <= list->count ? static_cast<int>(info.index) : 0);
      if (index == 0) return 0;
      record->kind = kSetKind;
      record->wparam_value = wparam;
      record->anchor_position = list->entries[index - 1].start;
      record->caret_position = list->entries[index - 1].end;
      if (copy_info() == nullptr) return 0;
      return kRecDropOnZero | kRecOwnPositions;
    }
    default:
      return 0;
  }
}

}  // namespace qd
