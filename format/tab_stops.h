// Tab stop sets: the merge of the stops common to several paragraphs, the normalisation of a
// set a host sends, the 3-byte public entries, direction mirroring and screen pixels.
//
// What stays true of a normalised set: fourteen slots; the kept stops come first in the
// order given; a right-most stop (type 5) has position 0 and is the last kept one; every
// slot after the kept ones is {1, kEmptyTabPosition, 0}.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "format/paragraph_format.h"

namespace qd {

constexpr uint8_t kTabLeft = 1;
constexpr uint8_t kTabRight = 2;
constexpr uint8_t kTabRightMost = 5;
constexpr uint8_t kMixedLeader = 15;

#pragma pack(push, 1)
// The public 3-byte entry of QDM_GETTABS and QDM_SETTABS.
struct TabEntry {
  uint8_t type;
  int16_t position;
};
#pragma pack(pop)
static_assert(sizeof(TabEntry) == 3);

// Keeps in `answer` the stops that `tabs` has too (same position and type); a differing
// leader becomes kMixedLeader. Kept stops are packed from the front, the rest zeroed.
void MergeTabStops(const TabStop tabs[kTabStopCount], TabStop answer[kTabStopCount]);

// Normalises a set as the set messages store it; positions are not sorted.
void NormaliseTabSet(TabStop stops[kTabStopCount]);

// Empty stops read as {0, 0, 0} in every answer.
void ClearEmptyTabStops(TabStop stops[kTabStopCount]);

// Left stops become right ones and right ones left: a paragraph that changed direction.
void MirrorTabTypes(TabStop stops[kTabStopCount]);

// Screen pixels of the window at its zoom, as a display DC in the control's twips mapping
// converts them. Positions up to the pixel value of 32767 twips come back as twips, larger
// ones as kEmptyTabPosition.
int32_t TabPositionToPixels(const CEditorInstance* instance, int32_t twips);
int16_t TabPositionFromPixels(const CEditorInstance* instance, int32_t pixels);

}  // namespace qd
