// The position map of a line: visual order, caret x, hit testing and the spans of a range,
// over maps built by hand (advances and direction flags as line measuring leaves them).
#include <gtest/gtest.h>

#include <vector>

#include "layout/line_measuring.h"
#include "layout/line_position_map.h"

namespace {

constexpr int32_t L = qd::kCharLeftToRight;
constexpr int32_t R = qd::kCharRightToLeft;
constexpr int32_t RL = qd::kCharRightToLeft | qd::kCharLeftToRightItem;  // a digit inside right-to-left text

// A measured line: advances and flags per character, the end mark and the paragraph direction.
struct TestLine {
  TestLine(std::vector<int32_t> advances, std::vector<int32_t> flags, int32_t end_mark, bool right_to_left)
      : n(static_cast<int>(advances.size())), map(static_cast<size_t>(5 * (n + 1)), 0) {
    for (int i = 0; i < n; ++i) {
      qd::LogicalAdvances(map.data(), n)[i] = advances[static_cast<size_t>(i)];
      qd::CharFlags(map.data(), n)[i] = flags[static_cast<size_t>(i)];
    }
    qd::LogicalAdvances(map.data(), n)[n] = end_mark;
    qd::CharFlags(map.data(), n)[n] = right_to_left ? 2 : 1;
    qd::BuildVisualOrder(map.data(), n);
  }
  std::vector<int32_t> Visual() const {
    const int32_t* v = qd::VisualAdvances(map.data(), n);
    return {v, v + n + 1};
  }
  std::vector<int32_t> Boundaries() const {
    const int32_t* b = qd::BoundaryMap(map.data(), n);
    return {b, b + n + 1};
  }
  int FromX(int32_t* x) const { return qd::CharIndexFromX(map.data(), n, x); }
  int n;
  std::vector<int32_t> map;
};

using Ints = std::vector<int32_t>;

TEST(LinePositionMap, VisualOrderOfLeftToRightRightToLeftAndMixedLines) {
  struct Case {
    const char* name;
    Ints advances;
    Ints flags;
    bool right_to_left;
    Ints visual;      // n entries, then the end mark
    Ints boundaries;  // positions 0..n
  };
  const Case cases[] = {
      {"left to right", {100, 200, 300}, {L, L, L}, false, {100, 200, 300, 50}, {0, 1, 2, 3}},
      {"right to left", {100, 200, 300}, {R, R, R}, true, {300, 200, 100, 50}, {3, 2, 1, 0}},
      // "ab" then "CD": the reversed run shares boundary 2 between positions 2 and 4.
      {"rtl run in ltr line", {10, 20, 30, 40}, {L, L, R, R}, false, {10, 20, 40, 30, 50}, {0, 1, 2, 3, 2}},
      // "A12B" in a right-to-left line: the digits keep their order inside the reversed run.
      {"digits in rtl", {10, 20, 30, 40}, {R, RL, RL, R}, true, {40, 20, 30, 10, 50}, {4, 3, 2, 3, 0}},
      // "ab" then "CD" in a right-to-left line: the runs are placed from the right.
      {"ltr run in rtl line", {10, 20, 30, 40}, {L, L, R, R}, true, {40, 30, 10, 20, 50}, {2, 3, 4, 1, 0}},
  };
  for (const Case& c : cases) {
    const TestLine line(c.advances, c.flags, 50, c.right_to_left);
    EXPECT_EQ(line.Visual(), c.visual) << c.name;
    EXPECT_EQ(line.Boundaries(), c.boundaries) << c.name;
  }
}

TEST(LinePositionMap, HitTestTakesTheLeftThirdOfACharacterToItsLeftSide) {
  const TestLine line({100, 200, 300}, {L, L, L}, 50, false);
  struct Case {
    int32_t x;
    int position;
    int32_t boundary_x;
  };
  const Case cases[] = {
      {150, 1, 100},  // 150 < 300 - 133: the left third of the second character
      {170, 2, 300},
      {166, 1, 100}, {167, 2, 300},  // the third's edge, integer division
      {0, 0, 0},     {-40, 0, 0},    {30, 0, 0}, {40, 1, 100},
      {399, 2, 300}, {400, 3, 600},  {5000, 3, 600},  // beyond the text: the line end
  };
  for (const Case& c : cases) {
    int32_t x = c.x;
    EXPECT_EQ(line.FromX(&x), c.position) << "x " << c.x;
    EXPECT_EQ(x, c.boundary_x) << "x " << c.x;
  }
}

TEST(LinePositionMap, HitTestInARightToLeftLineGivesLogicalPositions) {
  const TestLine line({100, 200, 300}, {R, R, R}, 50, true);  // visual: 300 200 100
  struct Case {
    int32_t x;
    int position;
    int32_t boundary_x;
  };
  const Case cases[] = {{50, 3, 0}, {250, 2, 300}, {420, 1, 500}, {590, 0, 600}};
  for (const Case& c : cases) {
    int32_t x = c.x;
    EXPECT_EQ(line.FromX(&x), c.position) << "x " << c.x;
    EXPECT_EQ(x, c.boundary_x) << "x " << c.x;
  }
}

TEST(LinePositionMap, PlaceholderSelectsItsLeftBoundaryAnywhereInside) {
  const TestLine line({100, 900, 100}, {L, L | qd::kCharPlaceholder, L}, 0, false);
  for (int32_t at : {101, 500, 999}) {
    int32_t x = at;
    EXPECT_EQ(line.FromX(&x), 1) << at;
    EXPECT_EQ(x, 100) << at;
  }
  int32_t x = 1000;
  EXPECT_EQ(line.FromX(&x), 2);
}

TEST(LinePositionMap, SharedBoundaryFollowsTheSideOfX) {
  // Visual "a b D C": boundary 2 is after "b" (position 2) and after "D" (position 4).
  const TestLine line({100, 100, 100, 100}, {L, L, R, R}, 0, false);
  int32_t x = 170;  // left of the boundary, over "b": the left-to-right position
  EXPECT_EQ(line.FromX(&x), 2);
  EXPECT_EQ(x, 200);
  x = 230;  // right of it, in the left third of "D": after "D" in storage order
  EXPECT_EQ(line.FromX(&x), 4);
  EXPECT_EQ(x, 200);
  x = 200;  // exactly on it: the first position
  EXPECT_EQ(line.FromX(&x), 2);
}

TEST(LinePositionMap, EmptyLineHitsPositionZero) {
  const TestLine line({}, {}, 120, false);
  int32_t x = 77;
  EXPECT_EQ(line.FromX(&x), 0);
  EXPECT_EQ(x, 0);
}

TEST(LinePositionMap, CaretXAndCharacterX) {
  const TestLine ltr({100, 200, 300}, {L, L, L}, 50, false);
  const TestLine rtl({100, 200, 300}, {R, R, R}, 50, true);
  const int32_t* l = ltr.map.data();
  const int32_t* r = rtl.map.data();
  EXPECT_EQ(qd::GetVisualCharX(l, 3, 0), 0);
  EXPECT_EQ(qd::GetVisualCharX(l, 3, 2), 300);
  EXPECT_EQ(qd::GetVisualCharX(r, 3, 0), 600) << "the logical start of a right-to-left line is its right end";
  EXPECT_EQ(qd::GetVisualCharX(r, 3, 3), 0);
  EXPECT_EQ(qd::CharIndexToX(l, 3, 4), 600) << "the line end is the text width";
  EXPECT_EQ(qd::CharIndexToX(r, 3, 4), -50) << "left of the end mark";
  // Character k's left edge in a left-to-right line; in right-to-left text its boundary.
  EXPECT_EQ(qd::CharIndexToX(l, 3, 2), 100);
  EXPECT_EQ(qd::CharIndexToX(l, 3, 3), 300);
  EXPECT_EQ(qd::CharIndexToX(r, 3, 1), 500);
  // Positions outside the line are held to it.
  EXPECT_EQ(qd::GetVisualCharX(l, 3, 99), 600);
  EXPECT_EQ(qd::GetVisualCharX(l, 3, -5), 0);
}

TEST(LinePositionMap, VisualSpanOfCharactersInEitherDirection) {
  const TestLine line({10, 20, 30, 40}, {L, L, R, R}, 0, false);  // visual a b D C
  struct Case {
    int first, last;
    int32_t left, right;
  };
  const Case cases[] = {
      {1, 2, 0, 30},    // "ab"
      {2, 2, 10, 30},   // "b"
      {3, 3, 70, 100},  // "C" stands right of "D"
      {3, 4, 30, 100},  // "CD"
      {4, 4, 30, 70},
  };
  for (const Case& c : cases) {
    int32_t left = -1, right = -1;
    qd::GetVisualSpanX(line.map.data(), line.n, c.first, c.last, &left, &right);
    EXPECT_EQ(left, c.left) << c.first << ".." << c.last;
    EXPECT_EQ(right, c.right) << c.first << ".." << c.last;
  }
}

TEST(LinePositionMap, RangeSpansOnePerDirectionChange) {
  // "ab CD ef": a b blank in LTR, C D reversed, blank e f in LTR; 10 twips each.
  const TestLine line({10, 10, 10, 10, 10, 10, 10, 10}, {L, L, L, R, R, L, L, L}, 25, false);
  const RECT box{1000, 7, 1000 + 80 + 25, 19};  // text start .. text end plus end mark
  struct Case {
    int start, end;
    std::vector<RECT> spans;
  };
  const Case cases[] = {
      {0, 2, {{1000, 7, 1020, 19}}},
      {1, 4, {{1010, 7, 1030, 19}, {1040, 7, 1050, 19}}},                       // "b ", then "C" right of "D"
      {2, 7, {{1020, 7, 1030, 19}, {1030, 7, 1050, 19}, {1050, 7, 1070, 19}}},  // two changes, three spans
      {6, 8, {{1060, 7, 1080, 19}}},  // up to the last character
      {6, 9, {{1060, 7, 1105, 19}}},  // with the line end: widened to the box edge
      {8, 9, {{1080, 7, 1105, 19}}},  // the end mark alone
      {3, 3, {{1030, 7, 1030, 19}}},  // empty: a zero-width span at the position
  };
  for (const Case& c : cases) {
    const std::vector<RECT> spans = qd::GetRangeSpans(line.map.data(), line.n, c.start, c.end, box);
    ASSERT_EQ(spans.size(), c.spans.size()) << c.start << ".." << c.end;
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].left, c.spans[i].left) << c.start << ".." << c.end << " span " << i;
      EXPECT_EQ(spans[i].right, c.spans[i].right) << c.start << ".." << c.end << " span " << i;
      EXPECT_EQ(spans[i].top, 7);
      EXPECT_EQ(spans[i].bottom, 19);
    }
  }
}

TEST(LinePositionMap, RangeSpansOfARightToLeftLineStartAfterTheEndMark) {
  const TestLine line({100, 200, 300}, {R, R, R}, 50, true);  // visual: 300 200 100
  const RECT box{950, 0, 1600, 10};                           // end mark 950..1000, text 1000..1600
  std::vector<RECT> spans = qd::GetRangeSpans(line.map.data(), 3, 0, 1, box);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].left, 1500);
  EXPECT_EQ(spans[0].right, 1600);
  spans = qd::GetRangeSpans(line.map.data(), 3, 1, 3, box);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].left, 1000);
  EXPECT_EQ(spans[0].right, 1500);
  spans = qd::GetRangeSpans(line.map.data(), 3, 1, 4, box);  // with the line end: its left widens
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].left, 950);
  EXPECT_EQ(spans[0].right, 1500);
  spans = qd::GetRangeSpans(line.map.data(), 3, 3, 4, box);  // the end mark at the left end
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].left, 950);
  EXPECT_EQ(spans[0].right, 1000);
}

TEST(LinePositionMap, SegmentMarksSplitAtControlAndBlankStretches) {
  const char16_t text[] = u"ab cd\t\tx";
  int32_t flags[8] = {};
  qd::MarkTextSegments(text, 8, flags);
  constexpr int32_t F = qd::kCharSegmentFirst, E = qd::kCharSegmentLast, B = qd::kCharBlank;
  const int32_t expected[8] = {F, E, F | E | B, F, E, F, E, F | E};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], expected[i]) << i;
  qd::MarkTextSegments(text, 0, flags);  // nothing to mark, nothing written
  EXPECT_EQ(flags[0], F);
}

}  // namespace
