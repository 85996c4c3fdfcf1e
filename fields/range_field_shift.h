// What the text store asks of the range-field lists around an edit: shifting, clipping and
// removing entries, cutting a span out of one entry, the locked ends of targets and
// footnotes, and the length notices of tracked changes.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct RangeFieldList;

constexpr ErrorCode kErrorRangeShift = 0x1087;
constexpr ErrorCode kErrorRangeSpanRemove = 0x3042;

// Moves the entries of one list after an edit of `count` characters at document position p
// (a deletion of -count characters ending at p). 0 or 0x1087; after a failure every entry
// still lies within the text.
[[nodiscard]] ErrorCode ShiftRangeFieldsForEdit(RangeFieldList* list, CEditorInstance* instance,
                                                int count, int32_t position, uint32_t edit_flags);
// Removes the entries lying within s..e; with keep_exact an entry of exactly s..e stays and
// the list is marked for purge. 0 or 0x3042.
[[nodiscard]] ErrorCode RemoveRangeFieldsInSpan(RangeFieldList* list, CEditorInstance* instance, int32_t s,
                                                int32_t e, bool keep_exact);
// Cuts s..e out of the entry at the 1-based index (shortening, splitting or removing it).
[[nodiscard]] ErrorCode CutRangeFieldSpan(RangeFieldList* list, CEditorInstance* instance, int index, int32_t s,
                                          int32_t e);
// Whether an entry flagged 0x0040 ends after s and at or before e.
bool RangeCoversLockedFieldEnd(const RangeFieldList* list, int32_t s, int32_t e);
// Stores each entry's length as its remembered length. 0 or 0x3057.
[[nodiscard]] ErrorCode RememberRangeFieldLengths(RangeFieldList* list);
// QDN_TRACKEDCHANGECHANGED for every entry whose length changed since it was remembered.
void NotifyTrackedChangeResized(RangeFieldList* list, CEditorInstance* instance);

}  // namespace qd
