// Text flow around positioned objects through a real editor window: exclusions of a line's
// band, words jumping them, the gap a line takes when its first word cannot pass, and lines
// moving below mode-2 objects.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "format/paragraph_format.h"
#include "laid_out_window_fixture.h"
#include "layout/tab_alignment.h"
#include "store/paragraph_format_pool.h"

namespace layout_test {
namespace {

class TextFlow : public LaidOutWindowTest {
 protected:
  void SetUp() override {
    LaidOutWindowTest::SetUp();
    FixedAdvances();
  }
  // Must run before any object is placed, because the edges it stores serve as the undisturbed
  // reference. The width check guarantees that offsets such as 1000 to 2000 lie inside the text
  // area with room left behind them.
  void Prepare(const char16_t* text) {
    SetText(text);
    Layout();
    area_left_ = Line(1).text_area_left;
    area_right_ = Line(1).text_area_right;
    ASSERT_GT(area_right_ - area_left_, 3000);
  }
  // Adds the advances of the first i characters to the line start, so a stretched blank or a tab
  // before i is included. With i equal to line.n the result is the end of the line.
  static int32_t XOf(const MeasuredLine& line, int i) {
    return line.record.text_start + std::accumulate(line.Advances(), line.Advances() + i, 0);
  }
  int32_t area_left_ = 0, area_right_ = 0;
};

TEST_F(TextFlow, AWordThatWouldOverlapAnExclusionMovesBehindItWholeAndTheBlankStretches) {
  Prepare(u"aaaa bbbb cccc dddd eeee");
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{area_left_ + 1000, 0, area_left_ + 2000, 100})});
  Layout();
  const MeasuredLine line = Measure(1);
  // Both assertions stop the test before rects[0] is read, which needs at least one collected
  // rectangle.
  ASSERT_NE(line.record.flags & qd::kLineTextFlow, 0u);
  ASSERT_EQ(line.rects.size(), 1u);
  EXPECT_EQ(line.rects[0].left, area_left_ + 1000);
  EXPECT_EQ(line.record.text_start, area_left_);
  // Nine characters end at 900 and the blank would end at 1000, so "cccc" would cover 1000 to
  // 1400, inside the exclusion. The blank therefore grows to 1100, and 900 + 1100 puts the word at
  // 2000. The raw advance stays 100, so the stretch can be told from the natural width.
  EXPECT_EQ(XOf(line, 10), area_left_ + 2000) << "\"cccc\" begins at the exclusion's right edge";
  EXPECT_EQ(line.Advances()[9], 1100) << "the blank before it reaches over the exclusion";
  EXPECT_EQ(line.Raw()[9], 100);
  EXPECT_NE(line.Flags()[9] & qd::kCharFlowJump, 0);
  // From the moved word on, a character must end at or before the exclusion's left edge or start
  // at or after its right edge; touching an edge is allowed.
  for (int i = 10; i < line.n; ++i) {
    const int32_t x = XOf(line, i);
    EXPECT_TRUE(x + line.Advances()[i] <= area_left_ + 1000 || x >= area_left_ + 2000) << i;
  }
  // Without the object the same text runs straight on.
  PlaceObjects({});
  // A fresh layout must bring the blank back to 100, which shows that the jump is not carried over
  // from the earlier one.
  Layout();
  EXPECT_EQ(Measure(1).Advances()[9], 100);
}

TEST_F(TextFlow, AFirstWordThatCannotPassTakesTheWiderGapAndTheLeftOneOnATie) {
  Prepare(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  const int32_t middle = (area_left_ + area_right_) / 2;
  struct Case {
    const char* name;
    int32_t shift;  // of the object from the middle
    bool left_gap;
  };
  // The object is 1000 wide, so moving it by 300 makes one gap 600 wider than the other. A
  // positive shift widens the left gap, a negative one the right.
  const Case cases[] = {{"equal gaps", 0, true}, {"left wider", 300, true}, {"right wider", -300, false}};
  for (const Case& c : cases) {
    const RECT extent{middle - 500 + c.shift, 0, middle + 500 + c.shift, 100};
    PlaceObjects({Object(1, qd::kObjectTextFlows, extent)});
    Layout();
    const MeasuredLine line = Measure(1);
    const int32_t end = XOf(line, line.n);
    if (c.left_gap) {
      EXPECT_EQ(line.record.text_start, area_left_) << c.name;
      EXPECT_LE(end, extent.left) << c.name;
    } else {
      EXPECT_EQ(line.record.text_start, extent.right) << c.name;
      EXPECT_LE(end, area_right_) << c.name;
    }
    // Without this check an empty line would pass, because its end equals its start and satisfies
    // both limits above. At least part of the long word has to be placed in the gap.
    EXPECT_GT(line.n, 0) << c.name;
  }
}

TEST_F(TextFlow, AFirstWordOnAnExclusionThatFitsBehindItMovesTheLineStart) {
  Prepare(u"aaaa bbbb");
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{area_left_ + 200, 0, area_left_ + 700, 100})});
  Layout();
  const MeasuredLine line = Measure(1);
  // "aaaa" would cover 0 to 400 and hit the exclusion at 200. No blank precedes it that could
  // stretch, so the line start itself moves to 700. The blank after it keeps its 100, which puts
  // "bbbb" at 700 + 500 = 1200.
  EXPECT_EQ(line.record.text_start, area_left_ + 700);
  EXPECT_EQ(XOf(line, 5), area_left_ + 700 + 500) << "the rest follows without a jump";
}

TEST_F(TextFlow, AWordBehindATabThatMustMoveTakesTheNextStop) {
  Prepare(u"a\tbbbb c");
  // Gives the paragraph its own tab stops by editing a copy of its format and interning the
  // result. The old id is released while the entry still holds it, and only then is the new one
  // stored.
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::ParagraphEntry& entry = instance->first_block->Paragraph(1);
    qd::ParagraphFormat format;
    ASSERT_NE(qd::GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format), 0);
    // All stops are first set to the empty position, so that just the two assigned below can take
    // part.
    for (qd::TabStop& stop : format.tabs) stop = qd::TabStop{0, qd::kEmptyTabPosition, 0};
    format.tabs[0] = qd::TabStop{qd::kTabLeft, 1000, 0};
    format.tabs[1] = qd::TabStop{qd::kTabLeft, 3000, 0};
    const uint32_t id = qd::InternParagraphFormat(&format, 0);
    ASSERT_NE(id & 0xFFFF, 0u);
    ASSERT_EQ(qd::ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id)), qd::kOk);
    entry.format_id = static_cast<int16_t>(id);
  });
  Layout();
  EXPECT_EQ(XOf(Measure(1), 2), area_left_ + 1000) << "without objects the first stop";
  // At the first stop "bbbb" would cover 1000 to 1400 and run into the object at 1100. It must go
  // on to the stop at 3000 and not to the object's right edge at 2000. The used-stop mask is then
  // 0x2, the bit of tabs[1] alone, and "c", five characters after the start of "bbbb", lands at
  // 3500.
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{area_left_ + 1100, 0, area_left_ + 2000, 100})});
  Layout();
  const MeasuredLine line = Measure(1);
  EXPECT_EQ(line.record.used_tab_stops, 0x2) << "the first stop was given back";
  EXPECT_EQ(XOf(line, 2), area_left_ + 3000);
  EXPECT_EQ(XOf(line, 7), area_left_ + 3500) << "the text behind follows";
}

TEST_F(TextFlow, ALineWithNothingFittingBesideAnExclusionGoesBelowIt) {
  Prepare(u"one two\nthree");
  const LineBox before = Line(1);
  // The object reaches 100 past the text area on both sides, so neither side offers a gap.
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{area_left_ - 100, 0, area_right_ + 100, 1000})});
  Layout();
  const LineBox after = Line(1);
  EXPECT_EQ(after.top, before.top);
  // The band begins at top + band_top_offset and has to begin at the object's bottom, 1000. The
  // text moves by that difference: with a top of 0 and an offset of 40 it would be 960.
  EXPECT_EQ(after.text_top, before.text_top + 1000 - before.top - before.band_top_offset);
  EXPECT_EQ(after.flags & qd::kLineTextFlow, 0u) << "the rectangles were dropped";
  EXPECT_EQ(after.text_start, before.text_start) << "laid out as without the object";
}

TEST_F(TextFlow, AModeTwoObjectUnderTheFirstLineMovesItsTextDownButNotItsTop) {
  Prepare(u"one\ntwo\nthree");
  const LineBox first = Line(1), second = Line(2);
  PlaceObjects({Object(1, qd::kObjectLinesBelow, RECT{area_left_, 0, area_left_ + 1000, 600})});
  Layout();
  const LineBox moved = Line(1);
  EXPECT_EQ(moved.top, first.top);
  // The text moves by the distance from the line's top to the object's bottom, and the height
  // grows by the same amount. With a top of 100 that would be 500 for both, and the second line
  // follows because of the added height.
  EXPECT_EQ(moved.text_top, first.text_top + 600 - first.top);
  EXPECT_EQ(moved.height, first.height + 600 - first.top);
  EXPECT_EQ(Line(2).top, second.top + 600 - first.top) << "the next line follows the moved one";
}

TEST_F(TextFlow, AModeTwoObjectUnderALaterLineMovesThatLineBelowIt) {
  Prepare(u"one\ntwo\nthree");
  const LineBox second = Line(2), third = Line(3);
  const int32_t bottom = second.top + 500;
  struct Case {
    const char* name;
    qd::PositionedObject object;
    bool moves;
  };
  const int32_t top = second.top + 10;
  auto lines_below = [&](int32_t left, int32_t right) {
    return Object(1, qd::kObjectLinesBelow, RECT{left, top, right, bottom});
  };
  // This object and the fixed one use the rectangle of the overlapping case, so only the state or
  // the flag can keep the lines in place.
  qd::PositionedObject deleted = lines_below(area_left_, area_left_ + 500);
  deleted.state = qd::kObjectDeleted;
  qd::PositionedObject fixed = lines_below(area_left_, area_left_ + 500);
  fixed.flags = qd::kObjectParagraphAnchored;
  // Overlaps just the last 10 units of the text area, which the short "two" does not reach, so
  // flowing around it needs no movement either.
  qd::PositionedObject flowing = lines_below(area_right_ - 10, area_right_ + 500);
  flowing.mode = qd::kObjectTextFlows;
  const Case cases[] = {
      {"overlapping", lines_below(area_left_, area_left_ + 500), true},
      {"beside the box", lines_below(area_right_ + 100, area_right_ + 500), false},
      {"text flows around", flowing, false},
      {"deleted", deleted, false},
      {"fixed on the page", fixed, false},
  };
  for (const Case& c : cases) {
    PlaceObjects({c.object});
    Layout();
    EXPECT_EQ(Line(2).top, c.moves ? bottom : second.top) << c.name;
    EXPECT_EQ(Line(3).top, c.moves ? third.top + bottom - second.top : third.top) << c.name;
  }
}

TEST_F(TextFlow, CollectedRectanglesKeepTheirOrderOnEqualEdgesAndMirrorInRightToLeftParagraphs) {
  Prepare(u"some text");
  const int32_t left = area_left_ + 1000;
  // Object 1 is placed first but lies furthest right, so it must be sorted to the end. Objects 2
  // and 3 share a left edge and are told apart by their widths of 300 and 700. Object 4 matches in
  // x but lies too low to count.
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{left + 2000, 0, left + 2500, 100}),
                Object(2, qd::kObjectTextFlows, RECT{left, 0, left + 300, 100}),
                Object(3, qd::kObjectTextFlows, RECT{left, 50, left + 700, 100}),
                Object(4, qd::kObjectTextFlows, RECT{left, 5000, left + 100, 6000})});  // below the line
  Layout();
  MeasuredLine line = Measure(1);
  ASSERT_EQ(line.rects.size(), 3u);
  EXPECT_EQ(line.rects[0].right, left + 300);
  EXPECT_EQ(line.rects[1].right, left + 700);
  EXPECT_EQ(line.rects[2].left, left + 2000);
  EXPECT_EQ(line.rects[1].top, 50 - (Line(1).top)) << "relative to the line's top";

  // Mirrored, the array is sorted by the new left edges; equal ones keep collection order.
  PlaceObjects({Object(1, qd::kObjectTextFlows, RECT{left + 2000, 0, left + 2500, 100}),
                Object(2, qd::kObjectTextFlows, RECT{left + 100, 0, left + 700, 100}),
                Object(3, qd::kObjectTextFlows, RECT{left, 0, left + 700, 100})});
  SetParagraph(QDM_SETPARADIRECTION, 0x100);
  Layout();
  line = Measure(1);
  ASSERT_EQ(line.rects.size(), 3u);
  // Mirroring maps x to sum - x, so a rectangle's new left edge comes from its old right edge.
  const int32_t sum = line.record.text_area_left + line.record.text_area_right;
  EXPECT_EQ(line.rects[0].left, sum - (left + 2500));
  EXPECT_EQ(line.rects[1].left, sum - (left + 700));
  EXPECT_EQ(line.rects[1].right - line.rects[1].left, 700) << "collected first: its left edge was smaller";
  EXPECT_EQ(line.rects[2].left, sum - (left + 700));
  EXPECT_EQ(line.rects[2].right - line.rects[2].left, 600);
}

TEST_F(TextFlow, PositionedObjectsBottomIsTheLowestOfTheWindowsPositionedObjects) {
  Prepare(u"x");
  // The first three objects reach lower than the fourth, so counting any of them by mistake would
  // change the result.
  qd::PositionedObject inline_object = Object(1, qd::kObjectAsCharacter, RECT{0, 0, 10, 9000});
  qd::PositionedObject fixed = Object(2, qd::kObjectPositioned, RECT{0, 0, 10, 8000});
  fixed.flags = qd::kObjectParagraphAnchored;
  qd::PositionedObject other_window = Object(3, qd::kObjectPositioned, RECT{0, 0, 10, 7000});
  other_window.owner = nullptr;
  qd::PositionedObject scaled = Object(4, qd::kObjectLinesBelow, RECT{0, 1000, 10, 2000});
  scaled.vertical_scale = 150;
  scaled.distance_bottom = 20;
  PlaceObjects({inline_object, fixed, other_window, scaled});
  WithInstance([&](qd::CEditorInstance* instance) {
    // The top of 1000 plus the height of 1000 scaled to 150 percent plus the distance of 20 gives
    // 2520. The scale applies to the height alone, not to the top or the distance.
    EXPECT_EQ(qd::GetPositionedObjectsBottom(window_, instance), 1000 + 1500 + 20);
  });
  PlaceObjects({});
  WithInstance([&](qd::CEditorInstance* instance) { EXPECT_EQ(qd::GetPositionedObjectsBottom(window_, instance), 0); });
}

}  // namespace
}  // namespace layout_test
