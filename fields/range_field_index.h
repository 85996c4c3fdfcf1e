// What a range-field list keeps about itself so that a keystroke needs no pass over all of
// its entries: the length watch (which entries an edit may have resized) and the merged order
// (start order, nothing left to merge, an upper bound on the entries' lengths). Every writer of
// entry positions or merge-relevant fields keeps both exact or clears them.
#pragma once

#include <cstdint>

namespace qd {

struct RangeFieldList;
struct RangeFieldEntry;

constexpr int32_t kNoRememberedLength = -1;
constexpr int32_t kAddedDuringWatch = INT32_MIN;  // added while the watch runs: nothing to compare

// Called before an entry's start or end changes: during a watch an entry not yet seen gets
// its present length as remembered length.
void WatchRangeFieldLength(RangeFieldList* list, RangeFieldEntry* entry);
// Called for an entry just placed at the 0-based index.
void WatchAddedRangeField(RangeFieldList* list, int index);
// Gives every entry the remembered length -1 and ends the watch.
void ForgetRangeFieldLengths(RangeFieldList* list);

// The merged order is no longer known.
void LoseRangeFieldOrder(RangeFieldList* list);
// An entry may now be as long as `length`.
void NoteRangeFieldLength(RangeFieldList* list, int32_t length);
// Whether the entries are in start order (and end at or after their starts); the longest.
bool IsInStartOrder(const RangeFieldList& list, int32_t* longest);
// The 0-based index of the first entry that can cover the position: every entry before it
// ends at or before the position. 0 when the order is not known.
int FirstRangeFieldReaching(const RangeFieldList& list, int32_t position);

}  // namespace qd
