// Interval arithmetic over a line's exclusions and the flow of measured characters around
// them: where stretches fit, which gap a line takes, and how words jump exclusions.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "layout/line_measuring.h"
#include "layout/text_flow.h"

namespace {

using Rects = std::vector<RECT>;

RECT Band(int32_t left, int32_t right) { return RECT{left, 0, right, 240}; }

TEST(FlowIntervals, SkipExclusionsMovesOverlappingStretchesBehindEachExclusionInTurn) {
  const Rects rects = {Band(1000, 2000), Band(2100, 3000)};
  struct Case {
    int32_t x, width, expected;
  };
  const Case cases[] = {
      {0, 1000, 0},       // ends exactly at the left edge
      {950, 100, 2000},   // overlaps the first
      {0, 1001, 3000},    // behind the first it still overlaps the second
      {1500, 50, 2000},   // inside the first
      {2000, 100, 2000},  // fits the gap exactly
      {3000, 500, 3000},  // behind both
      {1000, 0, 2000},    // an empty stretch at the left edge starts inside
      {2000, 0, 2000},    // an empty stretch at the right edge is outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qd::SkipExclusions(rects.data(), 2, c.x, c.width), c.expected) << c.x << "+" << c.width;
  }
  EXPECT_EQ(qd::SkipExclusions(nullptr, 0, 1500, 10), 1500);
}

TEST(FlowIntervals, NextExclusionStartIsTheFirstLeftEdgeAtOrAfterX) {
  const Rects rects = {Band(1000, 2000), Band(3000, 3500)};
  EXPECT_EQ(qd::NextExclusionStart(rects.data(), 2, 0, 9000), 1000);
  EXPECT_EQ(qd::NextExclusionStart(rects.data(), 2, 1000, 9000), 1000);
  EXPECT_EQ(qd::NextExclusionStart(rects.data(), 2, 2000, 9000), 3000);
  EXPECT_EQ(qd::NextExclusionStart(rects.data(), 2, 3001, 9000), 9000);
}

TEST(FlowIntervals, WidestFreeIntervalTakesTheWiderGapAndTheLeftOneOnATie) {
  struct Case {
    const char* name;
    Rects rects;
    int32_t left, right;
  };
  const Case cases[] = {
      {"middle, right wider", {Band(2000, 4000)}, 4000, 9000},
      {"middle, equal gaps", {Band(3000, 6000)}, 0, 3000},
      {"middle, left wider", {Band(6000, 7000)}, 0, 6000},
      {"reaching past the end cuts it", {Band(1000, 2000), Band(5000, 12000)}, 2000, 5000},
      {"starting before the start", {Band(-500, 1000)}, 1000, 9000},
      {"covering everything", {Band(-100, 9500)}, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t left = -1, right = -1;
    qd::WidestFreeInterval(c.rects.data(), static_cast<int>(c.rects.size()), 0, 9000, &left, &right);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
  }
}

// A measured line of 100-twip characters with the end entry's paragraph direction.
struct FlowLine {
  explicit FlowLine(std::u16string s, int32_t direction = qd::kCharLeftToRight)
      : text(std::move(s)), n(static_cast<int>(text.size())), advances(n + 1, 100), flags(n + 1, direction) {
    advances[n] = 0;
  }
  int32_t Flow(const Rects& rects, int32_t* start_x) {
    return qd::FlowTextAroundRects(text.data(), rects.data(), static_cast<int>(rects.size()), n, advances.data(),
                                   flags.data(), start_x, 9000);
  }
  int32_t XOf(int32_t start_x, int i) const {
    return start_x + std::accumulate(advances.begin(), advances.begin() + i, 0);
  }
  std::u16string text;
  int n;
  std::vector<int32_t> advances, flags;
};

TEST(FlowTextAroundRects, AWordJumpsWholeAndTheBlankBeforeItStretches) {
  FlowLine line(u"aa bbbb cc");
  int32_t start_x = 0;
  const Rects rects = {Band(500, 1500)};  // "bb|bb" would overlap at 500
  const int32_t width = line.Flow(rects, &start_x);
  EXPECT_EQ(start_x, 0);
  EXPECT_EQ(line.advances[2], 1500 - 200) << "the blank reaches behind the exclusion";
  EXPECT_EQ(line.XOf(0, 3), 1500) << "the word starts at the exclusion's right edge";
  EXPECT_EQ(width, 1500 + 700);
  for (int i = 3; i < line.n; ++i) EXPECT_EQ(line.advances[i], 100) << i;
  // The blank is a segment of its own and the word begins a new stretch.
  EXPECT_EQ(line.flags[2] & 0x1FF, qd::kCharLeftToRight | qd::kCharSegmentFirst | qd::kCharSegmentLast |
                                        qd::kCharFlowJump);
  EXPECT_NE(line.flags[1] & qd::kCharSegmentLast, 0);
  EXPECT_EQ(line.flags[3] & (qd::kCharFlowStretchStart | qd::kCharSegmentFirst),
            qd::kCharFlowStretchStart | qd::kCharSegmentFirst);
  EXPECT_NE(line.flags[0] & qd::kCharFlowStretchStart, 0) << "the first character starts a stretch";
  EXPECT_NE(line.flags[line.n] & qd::kCharFlowJump, 0) << "the end entry closes the last stretch";
}

TEST(FlowTextAroundRects, BreakCharactersKeepTheirAdvanceAndJumpersTakeTheParagraphDirection) {
  FlowLine line(u"ab\tcd", qd::kCharRightToLeft);
  line.flags[2] = qd::kCharLeftToRight;  // a run direction the jump replaces
  int32_t start_x = 0;
  const Rects rects = {Band(200, 300)};  // the tab (width 100 here) sits on it
  (void)line.Flow(rects, &start_x);
  EXPECT_EQ(line.advances[2], 100);
  EXPECT_EQ(line.flags[2] & (qd::kCharLeftToRight | qd::kCharRightToLeft), qd::kCharRightToLeft);
  EXPECT_NE(line.flags[2] & qd::kCharFlowJump, 0);
  EXPECT_EQ(line.XOf(0, 3), 300);
}

TEST(FlowTextAroundRects, AFirstWordOnAnExclusionMovesTheLineStart) {
  FlowLine line(u"abc de");
  int32_t start_x = 1000;
  const Rects rects = {Band(1100, 1600)};
  const int32_t width = line.Flow(rects, &start_x);
  EXPECT_EQ(start_x, 1600);
  EXPECT_EQ(width, 600) << "nothing stretched";
  for (int i = 0; i < line.n; ++i) EXPECT_EQ(line.flags[i] & qd::kCharFlowJump, 0) << i;
}

TEST(FlowTextAroundRects, AWordOverSeveralExclusionsEndsBehindTheOneItFits) {
  FlowLine line(u"a bbb");
  int32_t start_x = 0;
  const Rects rects = {Band(300, 400), Band(600, 700)};  // gap 400..600 too narrow for "bbb"
  (void)line.Flow(rects, &start_x);
  EXPECT_EQ(line.XOf(0, 2), 700);
  EXPECT_EQ(line.advances[1], 600);
}

}  // namespace
