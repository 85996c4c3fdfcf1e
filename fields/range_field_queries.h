// The lookups over one range-field list: identity, coverage by position, nesting, display
// bits and colours, and the tracked change at a position. Indexes are 1-based, 0 for none.
#pragma once

#include <cstdint>
#include <vector>

#include "fields/range_field_list.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr uint32_t kRangeFieldHidden = 0x20;
constexpr uint32_t kRangeFieldReply = 0x200;
constexpr uint32_t kTrackedInsertion = 0x1000;
constexpr uint32_t kTrackedDeletion = 0x2000;
constexpr uint16_t kDisplayShown = 0x2;

// The entry's display bits: its bits 0x407, or the list's default ones when 0x400 is set.
uint16_t GetRangeFieldDisplayFlags(const RangeFieldList& list, const RangeFieldEntry& entry);
// The entry's colour and alpha (percentage); an automatic colour gives the default
// percentage and a colour from the name (the default colour when it has none).
COLORREF GetRangeFieldColor(const RangeFieldEntry& entry, uint8_t* alpha, COLORREF default_colour,
                            uint8_t default_alpha);
// The kind's default colour.
COLORREF DefaultRangeFieldColor(int kind);
uint8_t DefaultRangeFieldPercentage(int kind);
// Whether the entry covers the position (end too in an end-inclusive list).
bool RangeFieldCovers(const RangeFieldList& list, const RangeFieldEntry& entry, int32_t position);
int FindRangeFieldById(const RangeFieldList& list, uint16_t id);
// By id, index, user value, name or second string: the first of them the info gives.
int IdentifyRangeField(const RangeFieldList& list, const RangeFieldInfo& info);
// The innermost entry covering the position.
int FindRangeFieldAtPos(const RangeFieldList& list, int32_t position);
// The same, a reply stepped back to the entry before its reply chain.
int FindRangeFieldAtPosSkippingReplies(const RangeFieldList& list, int32_t position);
// Mode 0 the entry at the position, 1 the next, 2 the previous: its id, 0 when none.
uint16_t FindRangeFieldIdAtPos(const RangeFieldList& list, int32_t position, int mode);
uint16_t FindRangeFieldInSpan(const RangeFieldList& list, int32_t position, int32_t length, int mode);
// The ids of every entry covering the position, in list order.
std::vector<uint16_t> ListRangeFieldIdsAtPos(const RangeFieldList& list, int32_t position);
// The nesting level (1 + the enclosing entries) with the innermost and outermost encloser.
int GetRangeFieldNesting(const RangeFieldList& list, int index, int* innermost, int* outermost);
// The newest visible tracked change covering the 0-based position (0 none) with its colour,
// its kind bits (0x1000 inserted, 0x2000 deleted) and the kind bits when it is shown.
int GetTrackedChangeAt(const CEditorInstance* instance, int32_t position, COLORREF* colour, uint32_t* kind,
                       uint32_t* shown_kind);
// Whether the table cell holding the 0-based block offset lies wholly within the document
// positions start..end: its first character at or after start, its end mark at or before end.
// False outside tables.
bool IsCellInRange(const CEditorInstance* instance, const CTextBlock* block, int offset, int32_t start, int32_t end);
// The tracked deletion that begins first among those overlapping the 0-based offsets
// from..to (to exclusive) of a block: its block offsets (the end exclusive, cut to the
// block); false when none overlaps.
bool FindDeletedChangeInRange(const CEditorInstance* instance, const CTextBlock* block, int from, int to, int* start,
                              int* end);

}  // namespace qd
