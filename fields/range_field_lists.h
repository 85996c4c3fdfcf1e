// The seven range-field lists of a window: created with the instance, emptied and freed with
// it. Kinds 0 marked ranges, 1 editable regions, 2 tracked changes, 3 targets, 4 table-of-
// contents fields, 5 comments, 6 footnotes.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct RangeFieldList;

// All seven, each with its creation word; false (and none created) when memory is short.
[[nodiscard]] bool CreateRangeFieldLists(CEditorInstance* instance);
// Empties and frees the lists that exist; no "deleted" notices are sent.
void FreeRangeFieldLists(CEditorInstance* instance);
// Frees the lists of entries removed during the message.
void ClearRemovedRangeFields(CEditorInstance* instance);
constexpr ErrorCode kErrorRangeFieldList = 0x3350;
constexpr ErrorCode kErrorRangeFieldMemory = 0x1351;
// Adds an entry of 0-based document positions to the kind's list without window, repaint or
// overlap statuses of its own (a refused range is dropped): the reader's and the tests' road.
[[nodiscard]] ErrorCode AddRangeField(CEditorInstance* instance, int kind, int32_t start, int32_t end,
                                      uint32_t flags);

}  // namespace qd
