// Justification of measured lines, whole or stretch by stretch around text-flow exclusions.
//
// The gap is an integer division of the missing width over the places used; its remainder
// is not distributed, so a justified line may end a few twips short of its right bound.
#include <algorithm>

#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/text_flow.h"

namespace qd {

namespace {

// Puts the gap on the places flagged kCharJustifyPlace even when the range has blanks; without
// this bit they serve only a range that has none.
constexpr uint16_t kPreferScriptPlaces = 0x200;
// Leaves blanks unstretched as soon as the range holds a flagged place.
constexpr uint16_t kAvoidBlanksWithScript = 0x400;

struct JustifyRange {
  int first;  // the first character behind the last tab, leading blanks left out
  int last;   // one past the last character, trailing blanks left out
};

// Text up to the last tab must keep its position, so only what follows takes part. For A, tab, B,
// blank, C, blank the range is 2 to 5: the inner blank can grow, the trailing one cannot. A range
// of blanks alone comes out empty.
JustifyRange RangeBehindLastTab(const WCHAR* text, int n) {
  JustifyRange range{0, n};
  for (int i = n - 1; i >= 0; --i) {
    if (text[i] == 9) {
      range.first = i + 1;
      break;
    }
  }
  while (range.first < range.last && text[range.first] == 32) ++range.first;
  while (range.last > range.first && text[range.last - 1] == 32) --range.last;
  return range;
}

}  // namespace

int32_t JustifyLine(int32_t available, int32_t width, const WCHAR* text, int n, WCHAR end_char, int32_t* advances,
                    const int32_t* flags, uint16_t paragraph_flags) {
  // Lines ended by 0, a tab or a line feed keep their measured width, as do lines that already
  // fill the space; missing is therefore positive below.
  if (end_char == 0 || end_char == 9 || end_char == 10 || width >= available) return width;
  const JustifyRange range = RangeBehindLastTab(text, n);
  int script_places = 0, blanks = 0, left_to_right = 0;
  for (int k = range.first; k < range.last; ++k) {
    if (flags[k] & kCharJustifyPlace) ++script_places;
    if (text[k] == 32) ++blanks;
    if (flags[k] & kCharLeftToRight) ++left_to_right;
  }
  const bool use_script = script_places > 0 && ((paragraph_flags & kPreferScriptPlaces) || blanks == 0);
  const bool use_blanks = blanks > 0 && !((paragraph_flags & kAvoidBlanksWithScript) && script_places > 0);
  const int32_t missing = available - width;
  if (use_script || use_blanks) {
    const int places = (use_script ? script_places : 0) + (use_blanks ? blanks : 0);
    // With 100 twips missing and 3 places, each place grows by 33 and 1 twip is left over.
    const int32_t gap = missing / places;
    for (int k = range.first; k < range.last; ++k) {
      const bool script_place = use_script && (flags[k] & kCharJustifyPlace);
      const bool blank_place = use_blanks && text[k] == 32;
      if (script_place || blank_place) advances[k] += gap;
    }
    return available;
  }
  if (left_to_right > 1) {
    // Without usable places the characters themselves are spaced. Five left-to-right characters
    // with 100 twips missing give a gap of 25 on the first four; the last gets none, as nothing
    // follows it. The test for more than one keeps the divisor above 0.
    const int32_t gap = missing / (left_to_right - 1);
    for (int k = range.first; k < range.last - 1; ++k) {
      if (flags[k] & kCharLeftToRight) advances[k] += gap;
    }
    return available;
  }
  return width;
}

int32_t AlignFlowStretches(const WCHAR* text, int n, int32_t* advances, const int32_t* flags, int32_t* start_x,
                           int32_t right_limit, uint16_t alignment, uint16_t paragraph_flags, const RECT* rects,
                           int rect_count) {
  int32_t x = *start_x;
  int stretch_start = 0;
  for (int k = 0; k <= n; ++k) {
    // The end of the line closes the last stretch just as a jump closes the earlier ones.
    const bool closes = k == n || (flags[k] & kCharFlowJump);
    if (!closes) continue;
    // This is -1 for an empty line, which the checks below rely on to leave everything unmoved.
    const int last = k == n ? n - 1 : k;  // the character that ends the stretch
    int32_t width = 0;
    for (int i = stretch_start; i < k; ++i) width += advances[i];
    const int32_t stretch_x = x;
    const int32_t bound = NextExclusionStart(rects, rect_count, stretch_x, right_limit);
    const int32_t free_space = bound - (stretch_x + width);
    int32_t shift = 0;
    if (alignment == kAlignRight) shift = free_space;
    if (alignment == kAlignCentre) shift = free_space / 2;
    if (alignment == kAlignJustify && k > stretch_start) {
      // The end character is passed as a plain blank, so JustifyLine does not refuse a stretch
      // because of how the line ends.
      const int32_t justified = JustifyLine(bound - stretch_x, width, text + stretch_start, k - stretch_start, 32,
                                            advances + stretch_start, flags + stretch_start, paragraph_flags);
      // The jumping character gives back what the stretch gained, so the text behind the exclusion
      // stays in place.
      if (last >= 0 && k < n) advances[last] -= justified - width;
    }
    // A stretch wider than its space has a negative shift and is not moved.
    if (shift > 0 && last >= 0) {
      if (stretch_start == 0) {
        *start_x += shift;
      } else {
        // A later stretch moves by widening the jumping character in front of it; only the first
        // can move the line's start.
        advances[stretch_start - 1] += shift;
      }
      if (k < n) advances[last] -= shift;
    }
    if (k < n) {
      for (int i = stretch_start; i <= k; ++i) x += advances[i];
    }
    stretch_start = k + 1;
  }
  // Summed afresh because the steps above changed the advances; a moved line start is not part of
  // this width.
  int32_t width = 0;
  for (int i = 0; i < n; ++i) width += advances[i];
  return width;
}

}  // namespace qd
