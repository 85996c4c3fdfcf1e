// What painting asks of the range-field lists: an entry's display bits and colour, the
// innermost entry at a position, and the tracked change at a position.
//
// Least form of the fields subsystem: entries carry positions and flags only, so every entry
// shows its list's default display bits and takes the default colour and alpha it is asked
// with; the lookups over positions are real.
#pragma once

#include <cstdint>

#include "fields/range_field_list.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr uint32_t kRangeFieldHidden = 0x20;
constexpr uint32_t kRangeFieldReply = 0x200;
constexpr uint32_t kTrackedInsertion = 0x1000;
constexpr uint32_t kTrackedDeletion = 0x2000;
constexpr uint16_t kDisplayShown = 0x2;

// The entry's display bits (mask 0x407).
uint16_t GetRangeFieldDisplayFlags(const RangeFieldList& list, const RangeFieldEntry& entry);
// The entry's colour and alpha; an automatic colour gives the defaults.
COLORREF GetRangeFieldColor(const RangeFieldEntry& entry, uint8_t* alpha, COLORREF default_colour,
                            uint8_t default_alpha);
// The colour a list shows for an entry of automatic colour without author.
COLORREF DefaultRangeFieldColor(int kind);
// 1-based index of the innermost entry covering the 0-based position, a reply stepped back to
// its first entry; 0 when none.
int FindRangeFieldAtPosSkippingReplies(const RangeFieldList& list, int32_t position);
// 1-based index of the tracked change covering the 0-based position (0 none) with its colour,
// its kind bits (0x1000 inserted, 0x2000 deleted) and the kind bits when it is shown.
int GetTrackedChangeAt(const CEditorInstance* instance, int32_t position, COLORREF* colour, uint32_t* kind,
                       uint32_t* shown_kind);
// The tracked deletion that begins first among those overlapping the 0-based offsets
// from..to (to exclusive) of a block: its block offsets (the end exclusive, cut to the
// block); false when none overlaps.
bool FindDeletedChangeInRange(const CEditorInstance* instance, const CTextBlock* block, int from, int to, int* start,
                              int* end);

}  // namespace qd
