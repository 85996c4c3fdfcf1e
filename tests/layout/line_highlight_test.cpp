// The selection's share of a line: the points of the selection ends in it and the highlight
// painted on the screen, read back from the desktop surface (96 dpi, zoom 100: 15 twips a
// pixel; the painter's DC maps x in twips and y in pixels).
#include <gtest/gtest.h>

#include <vector>

#include "editor_window_fixture.h"
#include "layout/caret.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/twips_mapping.h"
#include "store/text_block.h"

namespace {

// The desktop is cleared to white before each test, so a pixel of another colour was painted by
// the highlight. Inverted white reads back as black.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// "aaaa bbbb cccc" laid out as three lines of five characters of 150 twips (10 pixels),
// the blank ending each of the first two lines.
class LineHighlightTest : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    SetText(u"aaaa bbbb cccc");
    // Cleared last, so that anything painted while the text was being set does not count as
    // highlight.
    QdTestClearDesktop(kWhite);
  }

  // Line k (1..3): text from x 1500 (pixel 100), top 300 (k - 1) twips; its position map.
  qd::LineFormatRecord Line(int k) {
    qd::LineFormatRecord line{};
    line.line_index = static_cast<uint32_t>(k);
    // Starts are 0, 5 and 10. The first two lines end at their blank, offsets 4 and 9, and the
    // third at the text's end, 14, so each shows four characters, 600 twips wide.
    line.line_start = 5 * (k - 1);
    line.first_shown = line.line_start;
    line.line_end = k < 3 ? line.line_start + 4 : 14;
    line.end_of_shown = line.line_end;
    line.text_start = 1500;
    line.text_width = 150 * (line.end_of_shown - line.first_shown);
    line.end_mark_width = 150;
    line.box_left = 0;
    line.box_right = 8000;
    line.top = 300 * (k - 1);
    line.text_top = line.top;
    line.bottom = line.top + 300;
    line.paint_bottom = line.bottom;
    const int n = qd::ShownCount(line);
    // The map is five arrays of n + 1 entries in one buffer, 25 values for four characters; the
    // extra entry in each is for the end mark. It is refilled on every call, so a record should be
    // highlighted before the next one is built.
    map_.assign(static_cast<size_t>(5 * (n + 1)), 0);
    for (int i = 0; i < n; ++i) {
      qd::LogicalAdvances(map_.data(), n)[i] = 150;
      qd::CharFlags(map_.data(), n)[i] = qd::kCharLeftToRight;
    }
    qd::LogicalAdvances(map_.data(), n)[n] = 150;
    qd::CharFlags(map_.data(), n)[n] = 1;
    // Comes last because it works on the advances and flags entered above.
    qd::BuildVisualOrder(map_.data(), n);
    return line;
  }

  qd::TextBlockAccess Access(qd::CTextBlock* block) {
    qd::TextBlockAccess access{};
    // The access borrows the fixture's map and the block's text without copying, so Line has to be
    // called before it is used.
    access.positions = map_.data();
    access.text = block->chars();
    access.text_length = block->length;
    return access;
  }

  void Select(qd::CEditorInstance* instance, int caret_offset, int anchor_offset) {
    // The record is copied, changed and written back as a whole. Coordinates of -1 mark a point
    // not yet found, which lets a test see whether highlighting filled it in.
    qd::CaretPosition caret = instance->caret;
    caret.block = instance->first_block;
    caret.offset = static_cast<uint16_t>(caret_offset);
    caret.x = caret.y = -1;
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = instance->first_block;
    anchor.offset = static_cast<uint16_t>(anchor_offset);
    anchor.x = anchor.y = -1;
    instance->anchor = anchor;
    // Scrolling and zoom are reset here, so a test that wants another scroll position must set it
    // after selecting.
    instance->scroll_x = 0;
    instance->scroll_y = 0;
    instance->zoom = 100;
  }

  // Highlights line k on the window DC as the line loop maps it.
  int32_t Highlight(qd::CEditorInstance* instance, qd::LineFormatRecord* line, bool paint, bool caret_first,
                    int32_t paint_top = 0, int32_t paint_bottom = 100000) {
    qd::TextBlockAccess access = Access(instance->first_block);
    qd::LayoutPass pass{};
    // The order is not worked out from the offsets: the caller must pass a flag that agrees with
    // the ones it gave to Select.
    pass.caret_before_anchor = caret_first ? 1 : 0;
    pass.paint_top = paint_top;
    pass.paint_bottom = paint_bottom;
    HDC dc = GetDC(window_);
    // The mapping has to be set before highlighting, as a DC fresh from GetDC does not yet map x
    // in twips.
    qd::SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 1, instance);
    const int32_t top =
        qd::HighlightLineRange(dc, line, &access, instance, instance->first_block, paint, &pass, qd::kDrawScreen);
    ReleaseDC(window_, dc);
    return top;
  }

  // Pixel columns of row y that are not white, as [first, last] ranges.
  std::vector<std::pair<int, int>> DarkColumns(int y) {
    // Adjoining columns are merged into one range with both ends included: pixels 120 to 139 give
    // the single pair {120, 139}, and a gap starts a new pair.
    std::vector<std::pair<int, int>> ranges;
    for (int x = 0; x < kWidth; ++x) {
      if (QdTestGetPixel(window_, x, y) == kWhite) continue;
      if (!ranges.empty() && ranges.back().second == x - 1) {
        ranges.back().second = x;
      } else {
        ranges.push_back({x, x});
      }
    }
    return ranges;
  }

  // Position map of the line built last; the access records point into it.
  std::vector<int32_t> map_;
};

using Columns = std::vector<std::pair<int, int>>;

TEST_F(LineHighlightTest, SelectionEndsInTheLineGetTheirPoints) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 7, 2);  // caret in line 2, anchor in line 1
    qd::LineFormatRecord line = Line(2);
    EXPECT_EQ(Highlight(instance, &line, false, false), 300);
    const qd::CaretPosition caret = instance->caret;  // copies: the records are packed
    qd::AnchorPosition anchor = instance->anchor;
    // The braces make a temporary, because the test macro takes references and a packed field
    // cannot be bound to one.
    EXPECT_EQ(int32_t{caret.x}, 1500 + 2 * 150);
    EXPECT_EQ(int32_t{caret.y}, 300);
    EXPECT_EQ(int32_t{anchor.x}, -1) << "the anchor lies in another line";
    line = Line(1);
    Highlight(instance, &line, false, false);
    anchor = instance->anchor;
    EXPECT_EQ(int32_t{anchor.x}, 1500 + 2 * 150);
    EXPECT_EQ(int32_t{anchor.y}, 0);
    EXPECT_EQ(DarkColumns(5), Columns{}) << "nothing painted without the paint flag";
  });
}

// Offsets 2 to 4 cover 1800 to 2100 twips, pixels 120 up to but not including 140. Painting
// inverts the pixels, so a second call with the same range removes the highlight.
TEST_F(LineHighlightTest, PartialRangeIsInvertedAndInvertingAgainRestoresIt) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 2, 4);  // "aa" of line 1, caret first
    qd::LineFormatRecord line = Line(1);
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(0), (Columns{{120, 139}}));
    EXPECT_EQ(DarkColumns(19), (Columns{{120, 139}}));
    EXPECT_EQ(DarkColumns(20), Columns{}) << "the line is 300 twips, 20 pixels high";
    EXPECT_EQ(QdTestGetPixel(window_, 125, 10), kBlack);
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(10), Columns{});
  });
}

TEST_F(LineHighlightTest, RangesReachingPastTheLineCoverItsEndMarkAndWholeLines) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 12, 2);  // anchor first: from line 1 into line 3
    qd::LineFormatRecord line = Line(1);
    Highlight(instance, &line, true, false);
    // From "aa" to the text end plus the end mark: 1800 .. 1500 + 600 + 150 twips.
    EXPECT_EQ(DarkColumns(10), (Columns{{120, 149}}));
    line = Line(2);
    Highlight(instance, &line, true, false);
    EXPECT_EQ(DarkColumns(30), (Columns{{100, 149}})) << "a whole line";
    line = Line(3);
    Highlight(instance, &line, true, false);
    EXPECT_EQ(DarkColumns(50), (Columns{{100, 119}}));
  });
}

TEST_F(LineHighlightTest, OnlyLinesInThePaintBandThatMeetTheSelectionArePainted) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 2, 4);
    qd::LineFormatRecord line = Line(2);
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(30), Columns{}) << "the selection lies in line 1";
    Select(instance, 6, 8);
    Highlight(instance, &line, true, true, 700, 900);
    EXPECT_EQ(DarkColumns(30), Columns{}) << "outside the paint band";
    Highlight(instance, &line, true, true, 0, 300);
    EXPECT_EQ(DarkColumns(30), (Columns{{110, 129}})) << "a band that touches the line";
  });
}

TEST_F(LineHighlightTest, SpansAreCutAtTheBoxRightEdge) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 0, 10);
    qd::LineFormatRecord line = Line(2);
    line.box_right = 1950;  // pixel 130
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(30), (Columns{{100, 129}}));
  });
}

TEST_F(LineHighlightTest, TableLineHighlightsItsWholeCellTextBox) {
  WithInstance([&](qd::CEditorInstance* instance) {
    // One selected character would cover pixels 110 to 119. In a cell the highlight takes the text
    // box instead: 750 / 15 = 50 up to 4500 / 15 = 300.
    Select(instance, 6, 7);
    qd::LineFormatRecord line = Line(2);
    line.cell_flags = qd::kCellLine;
    line.cell_text_left = 750;
    line.cell_text_right = 4500;
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(30), (Columns{{50, 299}}));
  });
}

TEST_F(LineHighlightTest, TranslucentHighlightBlendsTheSelectionColour) {
  WithInstance([&](qd::CEditorInstance* instance) {
    // This option replaces inverting by blending. A pixel that is neither white nor black rules
    // out both an unpainted and an inverted result.
    instance->behaviour_options |= 0x10000;
    Select(instance, 2, 4);
    qd::LineFormatRecord line = Line(1);
    Highlight(instance, &line, true, true);
    const COLORREF pixel = QdTestGetPixel(window_, 125, 10);
    EXPECT_NE(pixel, kWhite);
    EXPECT_NE(pixel, kBlack);
    EXPECT_GT(GetBValue(pixel), GetRValue(pixel)) << "blue over white";
    EXPECT_EQ(DarkColumns(10), (Columns{{120, 139}}));
    // The option is set on the instance itself, so it is cleared again once the checks are done.
    instance->behaviour_options &= ~0x10000u;
  });
}

TEST_F(LineHighlightTest, VerticalScrollMovesTheHighlightUp) {
  WithInstance([&](qd::CEditorInstance* instance) {
    Select(instance, 6, 8);
    instance->scroll_y = 150;  // 10 pixels
    qd::LineFormatRecord line = Line(2);
    Highlight(instance, &line, true, true);
    EXPECT_EQ(DarkColumns(10), (Columns{{110, 129}}));
    EXPECT_EQ(DarkColumns(30), Columns{});
    EXPECT_EQ(DarkColumns(9), Columns{});
  });
}

}  // namespace
