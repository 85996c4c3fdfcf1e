// The operations on one range-field list: the id map, adding an entry with its overlap,
// nesting and merge rules, removing entries into the removed-entry list, clearing and purging.
//
// Operations that are told an instance queue the kind's notifications; without one (window
// destruction, hand-built lists) they work silently.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct RangeFieldList;
struct RangeFieldEntry;

// AddRangeField statuses (high 16 bits of its answer).
constexpr uint32_t kRangeAdded = 1;
constexpr uint32_t kRangeEmpty = 2;
constexpr uint32_t kRangeCellSelection = 3;
constexpr uint32_t kRangeOutside = 4;
constexpr uint32_t kRangeSameExists = 5;
constexpr uint32_t kRangeNoNesting = 6;
constexpr uint32_t kRangeOverlaps = 7;
constexpr uint32_t kRangeMerged = 8;
constexpr ErrorCode kErrorRangeAdd = 0x3041;
constexpr ErrorCode kErrorRangeClear = 0x3046;
constexpr ErrorCode kErrorRangeInUseGrow = 0x2E43;
constexpr ErrorCode kErrorRangeInUseShrink = 0x2E46;
constexpr ErrorCode kErrorRangeRemoveEmpty = 0xAE44;

// The kind's notifications: 0 created, 1 deleted, 2 entered, 3 left (0 when the kind has none).
uint16_t RangeFieldNotice(int kind, int which);

// The id map.
uint16_t AllocRangeFieldId(RangeFieldList* list);
uint16_t ReserveRangeFieldId(RangeFieldList* list, uint16_t id);
void FreeRangeFieldId(RangeFieldList* list, uint16_t id);
bool IsRangeFieldIdUsed(const RangeFieldList* list, uint16_t id);
void SnapshotRangeFieldIds(RangeFieldList* list);
void NotifyRangeFieldIdChanges(RangeFieldList* list, CEditorInstance* instance);

// status << 16 | 1 when added (statuses 1 and 8). Writes the new id and 1-based index back
// to the info (status 1). An internal failure answers 0 with *error 0x3041.
uint32_t AddRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, RangeFieldInfo* info,
                       bool repaint, ErrorCode* error);
// Entries merged away.
int MergeRangeFields(RangeFieldList* list, CEditorInstance* instance, uint16_t new_id);
// The same for the entries that join the one at the 0-based index a.
int MergeRangeFieldsFrom(RangeFieldList* list, CEditorInstance* instance, int a, uint16_t new_id);
// Removes the entry at a 1-based index into the removed-entry list with its deleted notice.
[[nodiscard]] ErrorCode RemoveRangeFieldEntry(RangeFieldList* list, CEditorInstance* instance, int index);
// Every entry; with an instance they go to the removed-entry list with notices, without one
// they are freed silently.
ErrorCode ClearRangeFieldList(RangeFieldList* list, CEditorInstance* instance);
void ClearRemovedRangeFields(RangeFieldList* list);
// Removes the empty entries of a list marked for purge, last first; the count removed.
int PurgeMarkedRangeFields(RangeFieldList* list, CEditorInstance* instance);
// The entry that was removed during this message with the id, null when none.
const RangeFieldEntry* FindRemovedRangeField(const RangeFieldList* list, uint16_t id);
// The document's current UTC time as a FILETIME.
void CurrentRangeFieldTime(uint32_t* low, uint32_t* high);

}  // namespace qd
