// Tab stops during line breaking.
#include "layout/tab_alignment.h"

#include <algorithm>

#include "core/module_state.h"
#include "layout/line_measuring.h"

namespace qd {

namespace {

// Tabs are handled in two stages. During line breaking, FindNextTabStop picks a stop and records
// it in the TabState, and AdvancePendingTab then moves x word by word until the alignment ends.
// ApplyTabStops takes a mask of used stops and rewrites the advances of the matching tab
// characters. Both stages rely on stops in ascending order, since the search goes by index and the
// mask is read from its lowest bit.
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

uint8_t EffectiveType(uint8_t type, bool right_to_left) {
  if (!right_to_left) return type;
  if (type == kTabLeft) return kTabRight;
  if (type == kTabRight) return kTabLeft;
  return type;
}

// The first usable stop after index `from` whose x lies beyond x.
int FirstStopBeyond(const TabStop* stops, int from, int32_t x, int32_t left_bound, int32_t right_limit) {
  for (int k = from; k < kTabStopCount; ++k) {
    if (IsEmptyTabStop(stops[k])) continue;
    if (TabStopX(stops[k], left_bound, right_limit) > x) return k;
  }
  return kNoTabStop;
}

}  // namespace

bool IsEmptyTabStop(const TabStop& stop) { return stop.position == kEmptyTabPosition || stop.type == 0; }

int32_t TabStopX(const TabStop& stop, int32_t left_bound, int32_t right_limit) {
  return stop.type == kTabRightMost ? right_limit - 1 : left_bound + stop.position;
}

int FindNextTabStop(const TabStop* stops, int32_t x, int32_t right_limit, int32_t left_bound, const RECT* flow_rects,
                    int flow_count, bool right_to_left, TabState* state) {
  int k = FirstStopBeyond(stops, 0, x, left_bound, right_limit);
  if (k == kNoTabStop) return kNoTabStop;
  int32_t stop_x = TabStopX(stops[k], left_bound, right_limit);
  for (int i = 0; flow_rects && i < flow_count; ++i) {
    const RECT& r = flow_rects[i];
    // A stop inside an exclusion gives way to the next one beyond its right edge: with stops at
    // 1000, 2000 and 3000, a rectangle from 900 to 2100 leads to 3000. Earlier rectangles are not
    // checked again, so their order matters.
    if (r.left < stop_x && r.right > stop_x) {
      k = FirstStopBeyond(stops, k, r.right, left_bound, right_limit);
      if (k == kNoTabStop) return kNoTabStop;
      stop_x = TabStopX(stops[k], left_bound, right_limit);
    }
  }
  if (stop_x > right_limit) return kNoTabStop;
  const uint8_t type = EffectiveType(stops[k].type, right_to_left);
  // This is the first write to the state; every return of kNoTabStop above leaves it unchanged.
  state->used = static_cast<uint16_t>(state->used | (1u << k));
  state->placed = 0;
  state->stop_x = stop_x;
  state->gap = stop_x - x;
  state->pending = type == kTabLeft ? 0 : type;
  if (type != kTabLeft) {
    // Room counts from the furthest exclusion edge before the stop: with x 500, an edge at 1200
    // and a stop at 3000 it is 1800, not 2500.
    int32_t from = x;
    for (int i = 0; flow_rects && i < flow_count; ++i) {
      if (flow_rects[i].right <= stop_x) from = std::max<int32_t>(from, flow_rects[i].right);
    }
    state->free_space = stop_x - from;
  }
  return k;
}

int32_t AdvancePendingTab(int32_t x, int32_t width, bool at_align_point, TabState* state) {
  switch (state->pending) {
    case kTabCentred: {
      // Here x is the right end of the centred text. With 1000 free, three words of 800 take it to
      // stop + 400, stop + 800 and stop + 1400: half of 2400 no longer fits, so the text starts
      // 1000 before the stop and flows on.
      const int32_t old_half = state->placed / 2;
      state->placed += width;
      if (state->free_space >= state->placed / 2) return x - old_half + state->placed / 2;
      state->pending = 0;
      return x - old_half + state->placed - state->free_space;
    }
    case kTabRight:
    case kTabRightMost:
    case kTabDecimal: {
      // While the text fits, x stays at the stop. With 1000 free, two words of 600 move it by 0,
      // then by 200, which ends the alignment.
      const int32_t old_excess = std::max(0, state->placed - state->free_space);
      state->placed += width;
      const int32_t excess = std::max(0, state->placed - state->free_space);
      if (excess > 0 || (state->pending == kTabDecimal && at_align_point)) state->pending = 0;
      return x + excess - old_excess;
    }
    default:
      return x + width;
  }
}

bool IsDecimalAlignPoint(const WCHAR* text, int from, int offset) {
  const WCHAR separator = GetModuleState().thousands_separator;
  const WCHAR c = text[offset];
  if (IsDigit(c) || c == separator) return false;
  // One earlier digit or separator is enough. With a comma as separator, the letters and space of
  // "USD 12.50" have none before them, so the point is the first match.
  for (int i = offset - 1; i >= from && i >= 0; --i) {
    if (text[i] == 9) break;
    if (IsDigit(text[i]) || text[i] == separator) return true;
  }
  return false;
}

bool IsDecimalTabCell(const TabStop* stops, int32_t indent, int32_t width) {
  const TabStop& first = stops[0];
  const TabStop& second = stops[1];
  if (IsEmptyTabStop(first) || first.type != kTabDecimal) return false;
  if (first.position <= indent || first.position >= width) return false;
  // With width 2000, a decimal stop at 1000 followed by one at 3000 qualifies; a second stop at
  // 1500 does not.
  return second.position > width && second.type != kTabRightMost;
}

}  // namespace qd

namespace qd {

namespace {

int32_t LeaderFlag(uint8_t leader) {
  switch (leader) {
    case 0: return 0;
    case 1: return kCharLeader1;
    case 2: return kCharLeader2;
    case 3: return kCharLeader3;
    default: return kCharLeaderOther;
  }
}

// The width of the text behind the tab at `tab`: up to the next tab or the line's end, for a
// decimal stop up to the decimal align point.
int32_t WidthBehindTab(const WCHAR* text, int n, int tab, const int32_t* advances, bool decimal) {
  int32_t width = 0;
  for (int k = tab + 1; k < n && text[k] != 9; ++k) {
    if (decimal && IsDecimalAlignPoint(text, tab + 1, k)) break;
    width += advances[k];
  }
  return width;
}

}  // namespace

int32_t ApplyTabStops(const TabStop* stops, const WCHAR* text, int n, int32_t start_x, int32_t* advances,
                      int32_t* flags, uint16_t used, int32_t area_left, int32_t right_limit, bool right_to_left) {
  int32_t width = 0;
  for (int k = 0; k < n; ++k) {
    if (text[k] == 9 && used != 0) {
      // Lowest bit first: mask 0b1010 gives the first tab stop 1 and the second tab stop 3. Once
      // the mask is 0, for which __builtin_ctz is undefined, further tabs keep their advances.
      const int stop = __builtin_ctz(used);
      used = static_cast<uint16_t>(used & (used - 1));
      const TabStop& s = stops[stop];
      const int32_t target = s.type == kTabRightMost ? right_limit - 1 : area_left + s.position;
      int32_t advance = target - (start_x + width);
      const uint8_t type = EffectiveType(s.type, right_to_left);
      if (type == kTabRight || type == kTabRightMost || type == kTabCentred || type == kTabDecimal) {
        const int32_t behind = WidthBehindTab(text, n, k, advances, type == kTabDecimal);
        // With the tab at 400, a stop at 3000 and 900 twips of text behind it, a right stop gives
        // 1700 and a centred one 2150.
        advance -= type == kTabCentred ? behind / 2 : behind;
      }
      // Text too wide for its room gets a tab of width 0, so it cannot run back over what stands
      // before the tab.
      advances[k] = std::max(0, advance);
      flags[k] |= LeaderFlag(s.leader);
    }
    width += advances[k];
  }
  return width;  // 32-bit: lines pass 32767 twips in wide windows
}

}  // namespace qd
