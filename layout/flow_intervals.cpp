// Interval arithmetic over a line's exclusions and the flow of measured text around them.
//
// Rectangles are sorted by left edge; x values are twips of the layout area. Every walk is
// linear in the rectangles, and the text walk moves forward only: a word that jumps an
// exclusion starts strictly further right, so the walk ends.
#include <algorithm>

#include "layout/line_measuring.h"
#include "layout/text_flow.h"

namespace qd {

namespace {

constexpr int32_t kDirectionMask = kCharLeftToRight | kCharRightToLeft;

bool KeepsAdvanceWhenMoved(WCHAR c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 14; }
bool StretchesOverExclusion(WCHAR c) { return c == 32 || c == 31; }
bool SeparatesWords(WCHAR c) { return KeepsAdvanceWhenMoved(c) || StretchesOverExclusion(c); }

// The jumping character becomes a segment of its own and the text behind it a new stretch.
void MarkJump(int32_t* flags, int n, int j) {
  const int32_t direction = flags[n] & kDirectionMask;
  flags[j] = (flags[j] & ~kDirectionMask) | kCharSegmentFirst | kCharSegmentLast | kCharFlowJump |
             (direction ? direction : kCharLeftToRight);
  if (j > 0) flags[j - 1] |= kCharSegmentLast;
  flags[j + 1] |= kCharFlowStretchStart;
  if (j + 1 < n) flags[j + 1] |= kCharSegmentFirst;
}

}  // namespace

int32_t SkipExclusions(const RECT* rects, int count, int32_t x, int32_t width) {
  int32_t r = x;
  for (int i = 0; rects && i < count; ++i) {
    const RECT& e = rects[i];
    const bool overlaps = std::max<int32_t>(e.left, r) < std::min<int32_t>(r + width, e.right);
    const bool empty_inside = width == 0 && e.left <= r && r < e.right;
    if (overlaps || empty_inside) r = e.right;
  }
  return r;
}

int32_t NextExclusionStart(const RECT* rects, int count, int32_t x, int32_t right_limit) {
  for (int i = 0; rects && i < count; ++i) {
    if (rects[i].left >= x) return rects[i].left;
  }
  return right_limit;
}

void WidestFreeInterval(const RECT* rects, int count, int32_t left, int32_t right, int32_t* free_left,
                        int32_t* free_right) {
  int32_t end = right;
  int32_t b = left;
  int32_t best_left = left, best_width = 0;
  auto consider = [&](int32_t from, int32_t to) {
    if (to - from > best_width) {
      best_width = to - from;
      best_left = from;
    }
  };
  for (int i = 0; rects && i < count; ++i) {
    const RECT& e = rects[i];
    if (e.right >= end) {
      if (e.left < end) end = e.left;
      break;
    }
    consider(b, e.left);
    b = std::max<int32_t>(b, e.right);
  }
  consider(b, end);
  *free_left = best_left;
  *free_right = best_left + best_width;
}

int32_t FlowTextAroundRects(const WCHAR* text, const RECT* rects, int count, int n, int32_t* advances,
                            int32_t* flags, int32_t* start_x, int32_t /*right_limit*/) {
  if (n <= 0) {
    flags[0] |= kCharFlowJump;
    return 0;
  }
  flags[0] |= kCharFlowStretchStart;
  flags[n] |= kCharFlowJump;
  int32_t x = *start_x;
  for (int i = 0; i < n;) {
    const int32_t behind = SkipExclusions(rects, count, x, advances[i]);
    if (behind == x) {
      x += advances[i++];
      continue;
    }
    const WCHAR c = text ? text[i] : WCHAR{'x'};
    int j = i;
    int32_t xj = x;
    if (StretchesOverExclusion(c)) {
      advances[i] = behind - x;
    } else if (!KeepsAdvanceWhenMoved(c)) {
      // The whole word goes: back to the separator before it, or to the line's first character.
      while (j > 0 && !(text && SeparatesWords(text[j]))) {
        --j;
        xj -= advances[j];
      }
      if (!(text && SeparatesWords(text[j]))) {
        // The word starts the line: the line itself begins behind the exclusion.
        *start_x += behind - xj;
        x = behind;
        i = 0;
        continue;
      }
      advances[j] = behind - xj;
    }
    MarkJump(flags, n, j);
    x = xj + advances[j];
    i = j + 1;
  }
  int32_t width = 0;
  for (int i = 0; i < n; ++i) width += advances[i];
  return width;
}

int32_t FlowTextAroundRects(const RECT* rects, int count, int n, int32_t* advances, int32_t* flags,
                            int32_t* start_x, int32_t right_limit) {
  return FlowTextAroundRects(nullptr, rects, count, n, advances, flags, start_x, right_limit);
}

}  // namespace qd
