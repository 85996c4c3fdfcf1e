// Tab stops during line breaking: finding the stop a tab uses, and placing the words behind
// a right, centred, decimal or right-most stop until the text fills the space before it.
//
// TabState lives for one line. While an alignment is pending, the words behind the tab are
// placed so that they end at the stop (right, right-most, decimal) or are centred on it,
// until their width passes the free space before the stop; then the text flows on normally.
#pragma once

#include <cstdint>

#include "format/paragraph_format.h"
#include "qdwin/types.h"

namespace qd {

constexpr uint8_t kTabLeft = 1;
constexpr uint8_t kTabRight = 2;
constexpr uint8_t kTabCentred = 3;
constexpr uint8_t kTabDecimal = 4;
constexpr uint8_t kTabRightMost = 5;
constexpr int kNoTabStop = kTabStopCount;  // 14

struct TabState {
  uint16_t used;        // bit k: stop k was used by a tab of the line
  uint8_t pending;      // 0 none or left, else the stop's type
  int32_t free_space;   // f: room before the stop
  int32_t placed;       // p: width placed since the tab
  int32_t stop_x;
  int32_t gap;
  int32_t tab_offset;   // offset of the tab's character, -1 for the decimal-cell start
};

// The x of stop k: left bound + position, the right limit - 1 for a right-most stop.
int32_t TabStopX(const TabStop& stop, int32_t left_bound, int32_t right_limit);
bool IsEmptyTabStop(const TabStop& stop);

// The stop a tab at x uses (0..13), recorded in the state; kNoTabStop when none lies before
// the right limit. `flow_rects` (count entries, may be null) are the line's exclusions.
int FindNextTabStop(const TabStop* stops, int32_t x, int32_t right_limit, int32_t left_bound, const RECT* flow_rects,
                    int flow_count, bool right_to_left, TabState* state);
// The x after placing a word of `width` at x; `at_align_point` says the word ends at the
// decimal align point.
int32_t AdvancePendingTab(int32_t x, int32_t width, bool at_align_point, TabState* state);
// Whether decimal alignment ends at text[offset], looking back to the tab or line start
// `from`. Digits and the locale's thousands separator never end it.
bool IsDecimalAlignPoint(const WCHAR* text, int from, int offset);
// A table cell whose text aligns on a decimal tab without a tab character.
bool IsDecimalTabCell(const TabStop* stops, int32_t indent, int32_t width);

}  // namespace qd
