// The point hit test inside a laid-out line: the character boundary under a document point,
// its x, the line found when no block is given, and the points that hit no character.
#include <gtest/gtest.h>

#include <cstdint>

#include "layout/editor_window_fixture.h"
#include "layout/line_entry.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace {

using layout_test::EditorWindowTest;

class CharIndexAtPointTest : public EditorWindowTest {
 protected:
  struct Hit {
    int32_t offset;
    int32_t line;
    int32_t x;
  };

  // The hit test on the window's first block; line 0 lets the point choose the line.
  Hit At(POINT point, int32_t line = 0) {
    Hit hit{-1, line, -7};
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = line == 0 ? nullptr : instance->first_block;
      hit.offset = qd::CharIndexAtPoint(window_, point, nullptr, instance, block, &hit.line, &hit.x);
    });
    return hit;
  }

  // The fields of a line entry the tests read (the entry itself is packed).
  struct LineBand {
    int32_t text_start, text_end, top, text_top, text_height;
  };

  LineBand LineOf(int32_t line) {
    LineBand band{};
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::LineEntry& entry = instance->first_block->Line(static_cast<uint32_t>(line));
      band = LineBand{entry.text_start, entry.text_end, entry.top, entry.text_top, entry.text_height};
      block_top_ = qd::BlockTop(instance, instance->first_block);
    });
    return band;
  }

  // The middle of a line's text band, in document y.
  int32_t BandMiddle(const LineBand& line) const {
    return block_top_ + line.top + line.text_top + line.text_height / 2;
  }

  int32_t block_top_ = 0;
};

TEST_F(CharIndexAtPointTest, BoundariesWalkTheLineAndReportTheirX) {
  SetText(u"iiii mmmm\nwxyz");
  const LineBand first = LineOf(1);
  const int32_t y = BandMiddle(first);
  int32_t previous_x = first.text_start;
  int32_t previous_offset = 0;
  // Stepping across the text, the boundary never goes back and its x is where it stands.
  for (int32_t x = first.text_start; x <= first.text_end; x += 10) {
    const Hit hit = At(POINT{x, y}, 1);
    ASSERT_GE(hit.offset, previous_offset) << x;
    ASSERT_LE(hit.offset, 9) << x;
    EXPECT_GE(hit.x, previous_x) << x;
    // The boundary chosen is at most two thirds of a character away from the point.
    EXPECT_LT(hit.x > x ? hit.x - x : x - hit.x, 400) << x;
    previous_x = hit.x;
    previous_offset = hit.offset;
  }
  EXPECT_EQ(At(POINT{first.text_start, y}, 1).offset, 0);
  EXPECT_EQ(At(POINT{first.text_start, y}, 1).x, first.text_start);
  const Hit end = At(POINT{first.text_end, y}, 1);
  EXPECT_EQ(end.offset, 9);
  EXPECT_EQ(end.x, first.text_end);
}

TEST_F(CharIndexAtPointTest, WithoutABlockThePointChoosesTheLine) {
  SetText(u"abcd\nwxyz");
  const LineBand second = LineOf(2);
  const Hit hit = At(POINT{second.text_start, BandMiddle(second)});
  EXPECT_EQ(hit.line, 2);
  EXPECT_EQ(hit.offset, 5);  // the block offset: the second line starts after "abcd" and its mark
  EXPECT_EQ(hit.x, second.text_start);
}

TEST_F(CharIndexAtPointTest, PointsOffTheTextHitNothing) {
  SetText(u"abcd\n\nwxyz");
  const LineBand first = LineOf(1);
  const LineBand empty = LineOf(2);
  const int32_t top = block_top_ + first.top + first.text_top;
  const struct {
    POINT point;
    int32_t line;
  } misses[] = {
      {{first.text_start - 1, BandMiddle(first)}, 1},
      {{first.text_end + 1, BandMiddle(first)}, 1},
      {{first.text_start + 20, top}, 1},                      // on the band's top edge
      {{first.text_start + 20, top + first.text_height}, 1},  // on its bottom edge
      {{empty.text_start, BandMiddle(empty)}, 2},             // a line without characters
      {{first.text_start + 20, BandMiddle(first)}, 99},       // no such line
  };
  for (const auto& miss : misses) {
    const Hit hit = At(miss.point, miss.line);
    EXPECT_EQ(hit.offset, -1) << miss.point.x << "," << miss.point.y << " line " << miss.line;
    EXPECT_EQ(hit.x, -7) << "x is left alone on a miss";
  }
}

}  // namespace
