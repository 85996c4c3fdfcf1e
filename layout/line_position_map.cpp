// The position map of a measured line: its visual order and the questions read from it.
//
// What stays true after BuildVisualOrder: the visual advances are a permutation of the
// logical ones (entry n, the end mark, copied), and every position 0..n has a boundary in
// 0..n. Every query clamps the positions and boundaries it is given to the map, so a stale or
// foreign index never reads outside the n + 1 entries of an array.
#include "layout/line_position_map.h"

#include <algorithm>

#include "layout/line_measuring.h"

namespace qd {
namespace {

constexpr int32_t kDirectionClassMask = kCharLeftToRight | kCharRightToLeft;
constexpr int32_t kDirectionBits = kCharLeftToRight | kCharRightToLeft | kCharLeftToRightItem;
constexpr int kLeftToRight = 1;
constexpr int kRightToLeft = 2;

bool IsRightToLeftLine(const int32_t* map, int n) { return (CharFlags(map, n)[n] & kCharRightToLeft) != 0; }

int ClampIndex(int value, int low, int high) { return std::min(std::max(value, low), high); }

// The sum of the first `count` visual advances (count clamped to 0..n).
int32_t SumVisual(const int32_t* map, int n, int count) {
  const int32_t* visual = VisualAdvances(map, n);
  const int end = ClampIndex(count, 0, n);
  int32_t sum = 0;
  for (int i = 0; i < end; ++i) sum += visual[i];
  return sum;
}

int BoundaryOf(const int32_t* map, int n, int position) {
  return ClampIndex(BoundaryMap(map, n)[ClampIndex(position, 0, n)], 0, n);
}

// A right-to-left character that does not keep left-to-right order.
bool IsReversedChar(int32_t flags) { return (flags & (kCharRightToLeft | kCharLeftToRightItem)) == kCharRightToLeft; }

void PlaceRunVisually(int32_t* map, int n, int start, int visual_start, int count, int direction) {
  const int32_t* logical = LogicalAdvances(map, n);
  int32_t* visual = VisualAdvances(map, n);
  int32_t* boundary = BoundaryMap(map, n);
  if (direction == kLeftToRight) {
    if (start == 0) boundary[0] = visual_start;
    for (int i = 0; i < count; ++i) {
      visual[visual_start + i] = logical[start + i];
      boundary[start + i + 1] = visual_start + i + 1;
    }
    return;
  }
  if (start == 0) boundary[0] = visual_start + count;
  for (int i = 0; i < count; ++i) {
    visual[visual_start + i] = logical[start + count - 1 - i];
    boundary[start + i + 1] = visual_start + count - 1 - i;
  }
}

// A run that is not plainly left to right: its stretches that keep left-to-right order stay
// in order, the rest is reversed; the stretches are laid from the run's right end leftwards.
void PlaceMixedRun(int32_t* map, int n, int start, int end, int visual_start) {
  const int32_t* flags = CharFlags(map, n);
  int visual_end = visual_start + (end - start);
  int sub_start = start;
  while (sub_start < end) {
    const int32_t item = flags[sub_start] & kCharLeftToRightItem;
    int sub_end = sub_start + 1;
    while (sub_end < end && (flags[sub_end] & kCharLeftToRightItem) == item) ++sub_end;
    const int count = sub_end - sub_start;
    visual_end -= count;
    PlaceRunVisually(map, n, sub_start, visual_end, count, item != 0 ? kLeftToRight : kRightToLeft);
    sub_start = sub_end;
  }
}

bool IsSegmentBreakChar(WCHAR c) {
  return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31 || c == 32;
}

// The first position whose boundary is b, -1 when none.
int FirstPositionAt(const int32_t* map, int n, int b) {
  const int32_t* boundary = BoundaryMap(map, n);
  for (int k = 0; k <= n; ++k) {
    if (boundary[k] == b) return k;
  }
  return -1;
}

int NextPositionAt(const int32_t* map, int n, int b, int after) {
  const int32_t* boundary = BoundaryMap(map, n);
  for (int k = after + 1; k <= n; ++k) {
    if (boundary[k] == b) return k;
  }
  return -1;
}

}  // namespace

void BuildVisualOrder(int32_t* map, int n) {
  if (n < 0) return;
  VisualAdvances(map, n)[n] = LogicalAdvances(map, n)[n];
  BoundaryMap(map, n)[0] = 0;
  const int32_t* flags = CharFlags(map, n);
  const bool right_to_left = IsRightToLeftLine(map, n);
  int start = 0;
  while (start < n) {
    const int32_t direction_class = flags[start] & kDirectionClassMask;
    int end = start + 1;
    while (end < n && (flags[end] & kDirectionClassMask) == direction_class) ++end;
    const int visual_start = right_to_left ? n - end : start;
    if (direction_class == kCharLeftToRight) {
      PlaceRunVisually(map, n, start, visual_start, end - start, kLeftToRight);
    } else {
      PlaceMixedRun(map, n, start, end, visual_start);
    }
    start = end;
  }
}

void MarkTextSegments(const WCHAR* characters, int n, int32_t* flags) {
  if (n < 1) return;
  flags[0] |= kCharSegmentFirst;
  flags[n - 1] |= kCharSegmentLast;
  for (int i = 0; i < n; ++i) {
    if (characters[i] == 32) flags[i] |= kCharBlank;
    if (i > 0 && IsSegmentBreakChar(characters[i]) != IsSegmentBreakChar(characters[i - 1])) {
      flags[i - 1] |= kCharSegmentLast;
      flags[i] |= kCharSegmentFirst;
    }
  }
}

int32_t GetVisualCharX(const int32_t* map, int n, int position) {
  if (n < 0) return 0;
  return SumVisual(map, n, BoundaryOf(map, n, position));
}

int32_t CharIndexToX(const int32_t* map, int n, int position) {
  if (n < 0) return 0;
  if (position == n + 1) {
    return IsRightToLeftLine(map, n) ? -LogicalAdvances(map, n)[n] : SumVisual(map, n, n);
  }
  const int k = ClampIndex(position, 0, n);
  const int b = BoundaryOf(map, n, k);
  int32_t x = SumVisual(map, n, b);
  // Left of a left-to-right character: its own advance is not passed yet.
  if (k > 0 && b > 0 && (CharFlags(map, n)[k - 1] & kCharLeftToRight) != 0) x -= VisualAdvances(map, n)[b - 1];
  return x;
}

int CharIndexFromX(const int32_t* map, int n, int32_t* x) {
  if (n < 1) {
    *x = 0;
    return 0;
  }
  const int32_t* visual = VisualAdvances(map, n);
  const int32_t* flags = CharFlags(map, n);
  const int32_t target = *x;
  int b = 0;
  int32_t sum = 0;
  if (target > 0) {
    while (b < n && sum < target) sum += visual[b++];
    if (b > 0) {
      const int32_t w = visual[b - 1];
      // The left third of a character, and any part of a placeholder, selects its left side.
      if (target < sum - (2 * w) / 3 || ((flags[b - 1] & kCharPlaceholder) != 0 && target < sum)) {
        --b;
        sum -= w;
      }
    }
  }
  int position = FirstPositionAt(map, n, b);
  if (position < 0) {
    if (target > sum && b < n) {
      sum += visual[b++];
    } else if (b > 0) {
      sum -= visual[--b];
    }
    position = FirstPositionAt(map, n, b);
    if (position < 0) {
      *x = 0;
      return 0;
    }
  }
  // A boundary shared where the direction changes: the side of x picks the position.
  const int later = NextPositionAt(map, n, b, position);
  if (later > 0) {
    const int32_t before = flags[later - 1];
    if ((target > sum && IsReversedChar(before)) ||
        (target < sum && (before & (kCharLeftToRight | kCharLeftToRightItem)) != 0)) {
      position = later;
    }
  }
  *x = sum;
  return position;
}

void GetVisualSpanX(const int32_t* map, int n, int first_char, int last_char, int32_t* left, int32_t* right) {
  if (n < 1) {
    *left = *right = 0;
    return;
  }
  int c1 = BoundaryOf(map, n, first_char);
  int c2 = BoundaryOf(map, n, last_char);
  const int first_index = ClampIndex(first_char - 1, 0, n - 1);
  if (IsReversedChar(CharFlags(map, n)[first_index])) {
    // A reversed character's boundary is its left edge: the span runs from the last
    // character's left edge to the right edge of the first.
    const int old_c1 = c1;
    c1 = c2 + 1;
    c2 = old_c1 + 1;
  }
  *left = SumVisual(map, n, c1 - 1);
  *right = SumVisual(map, n, c2);
}

std::vector<RECT> GetRangeSpans(const int32_t* map, int n, int start, int end, const RECT& line) {
  std::vector<RECT> spans;
  if (n < 0) return spans;
  const bool right_to_left = IsRightToLeftLine(map, n);
  const int32_t end_mark = LogicalAdvances(map, n)[n];
  const int32_t offset = right_to_left ? line.left + end_mark : line.left;
  const int32_t* flags = CharFlags(map, n);
  const int first = ClampIndex(start, 0, n + 1) + 1;  // character numbers first..last
  const int last = ClampIndex(end, 0, n + 1);
  if (last < first) {
    const int32_t x = offset + GetVisualCharX(map, n, start);
    spans.push_back(RECT{x, line.top, x, line.bottom});
    return spans;
  }
  int span_first = first;
  while (span_first <= last) {
    int span_last = span_first;
    while (span_last < last &&
           ((flags[span_last - 1] ^ flags[span_last]) & kDirectionBits) == 0) {
      ++span_last;
    }
    RECT span{0, line.top, 0, line.bottom};
    if (span_first > n) {
      // Only the line end: the end mark's own area.
      span.left = right_to_left ? line.left : line.right - end_mark;
      span.right = right_to_left ? line.left + end_mark : line.right;
    } else {
      int32_t left = 0;
      int32_t right = 0;
      GetVisualSpanX(map, n, span_first, std::min(span_last, n), &left, &right);
      span.left = left + offset;
      span.right = right + offset;
      // A span that takes in the line end (character n + 1) covers up to the box's edge.
      if (span_last > n) {
        if (right_to_left) {
          span.left = line.left;
        } else {
          span.right = line.right;
        }
      }
    }
    spans.push_back(span);
    span_first = span_last + 1;
  }
  return spans;
}

}  // namespace qd
