// What the text store asks of the range-field lists and tracked changes around an edit.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct RangeFieldList;

// Moves the entries of one list after an edit of `count` characters at document position p
// (a deletion of -count characters ending at p). 0 or 0x1087.
[[nodiscard]] ErrorCode ShiftRangeFieldsForEdit(RangeFieldList* list, CEditorInstance* instance,
                                                int count, int32_t position, uint32_t edit_flags);
// Stores each entry's length as its remembered length. 0 or 0x3057.
[[nodiscard]] ErrorCode RememberRangeFieldLengths(RangeFieldList* list);
// Reports entries whose length changed since they were remembered.
void NotifyTrackedChangeResized(RangeFieldList* list, CEditorInstance* instance);
// Least form: changes are not tracked yet, so nothing is recorded (0).
int RecordTrackedChange(CEditorInstance* instance, int32_t position, int count, uint32_t edit_flags);
void TrackInsertedText(CEditorInstance* instance, CTextBlock* block, int offset, int count,
                       uint32_t edit_flags);

}  // namespace qd
