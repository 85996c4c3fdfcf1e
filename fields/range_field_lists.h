// The seven range-field lists of a window: created with the instance, emptied and freed with
// it. Kinds 0 marked ranges, 1 editable regions, 2 tracked changes, 3 targets, 4 table-of-
// contents fields, 5 comments, 6 footnotes.
#pragma once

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

}  // namespace qd
