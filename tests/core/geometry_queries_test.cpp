// The geometry answers driven through messages on real editor windows with laid-out text:
// line boxes and baselines, character boxes, the character, line and paragraph under a
// point, the caret point and box, pages and the text extent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry_queries.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Checks where an editor window says its lines, characters, caret and pages are, by comparing one
// message's answer with another's instead of with fixed font metrics. A test puts text into a
// window, reads a line or character box in document twips, derives a point from it and sends that
// point back through a hit-test message. Queries that take client pixels get the point through a
// conversion that reads the instance's current zoom and scroll, so a test that alters either must
// do so before converting. Vertical box edges are relative to their line's y, and adding the two
// gives a document position.
struct LineBox {
  LRESULT y;
  RECT text;
};

// The helpers keep no state between calls: each one sends its message anew, so a box read before a
// change of text, alignment or view is stale afterwards and has to be read again.
class GeometryQueries : public EditorTest {
 protected:
  // The default rectangle is 400 wide, enough to keep the short test texts on one line each. A
  // test that wants wrapping passes a narrower one. The window check is an EXPECT because a fatal
  // ASSERT cannot be used in a function that returns a value.
  HWND WithText(const char16_t* text, RECT rect = {10, 10, 410, 310}) {
    HWND window = Create(nullptr, rect);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
    return window;
  }

  static LineBox Line(HWND window, int index) {
    LineBox box{};
    // The rectangle is both input and output: left carries the zero-based line index in, and the
    // answer overwrites all four edges. The line's document y comes back as the message result,
    // not in the rectangle.
    box.text.left = index;
    box.y = SendMessageW(window, QDM_GETLINERECT, 0, reinterpret_cast<LPARAM>(&box.text));
    return box;
  }

  static qd::CharRectRequest CharBox(HWND window, int32_t position, LRESULT* y) {
    qd::CharRectRequest request{};
    // The position travels inside the request and the box comes back in the same struct, while the
    // result is the y of the line that holds the character. The box's top and bottom are therefore
    // relative to that y.
    request.position = position;
    *y = SendMessageW(window, QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request));
    return request;
  }

  // A document point in the middle of the text band of the line whose document y is line_y.
  static POINT InBand(const LineBox& line, int32_t x) {
    // With y 300, top 20 and bottom 220 the point lies at 300 + 120 = 420. The middle is used
    // because hits on the band's edges do not count as inside.
    return POINT{x, static_cast<int32_t>(line.y) + (line.text.top + line.text.bottom) / 2};
  }

  // wParam 1 marks the point as document twips, whereas 0 would mean client pixels. The point is
  // taken by value, so the message works on a copy and a caller can use its own point again.
  static LRESULT CharAt(HWND window, POINT document_twips) {
    return SendMessageW(window, QDM_CHARFROMPOINT, 1, reinterpret_cast<LPARAM>(&document_twips));
  }

  // Document twips to client pixels, worked out here from the resolution, zoom and scroll.
  static POINT ToClient(HWND window, POINT document) {
    int32_t dpi = 0;
    SendMessageW(window, QDM_GETRESOLUTION, 0, reinterpret_cast<LPARAM>(&dpi));
    int zoom = 100;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;
    // Zoom and scroll are read from the live instance at each call, which is why a test may write
    // those fields directly and then convert.
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      zoom = instance->zoom;
      scroll_x = instance->scroll_x;
      scroll_y = instance->scroll_y;
    });
    // 144000 is 1440 twips per inch times 100 for the zoom in percent. At 96 dpi, 1440 twips
    // become 96 pixels at zoom 100 and 192 at zoom 200. The 64-bit parameter keeps the product
    // from overflowing, and the division drops fractions, so comparisons with the component's own
    // pixels allow a difference of 1.
    const auto scale = [&](int64_t twips) { return static_cast<int32_t>(twips * dpi * zoom / 144000); };
    // Scroll offsets are in twips like the point, so they are subtracted before scaling. A point
    // above or left of the view comes out negative.
    return POINT{scale(document.x - scroll_x), scale(document.y - scroll_y)};
  }
};

TEST_F(GeometryQueries, LineBoxesAndBaselinesFollowTheLaidOutLines) {
  // The second and third lines hold the same text so that their widths must match exactly, while
  // the shorter first line must be narrower.
  HWND window = WithText(u"ab\nabcd\nabcd");
  ASSERT_EQ(SendMessageW(window, QDM_GETLINECOUNT, 0, 0), 3);
  const LineBox first = Line(window, 0);
  const LineBox second = Line(window, 1);
  const LineBox third = Line(window, 2);
  EXPECT_EQ(first.y, 0);
  EXPECT_GT(second.y, first.y);
  // Equal fonts: equal line pitch, and the baseline lies inside the text band.
  EXPECT_EQ(third.y - second.y, second.y - first.y);
  EXPECT_GT(first.text.right - first.text.left, 0);
  EXPECT_GT(second.text.right - second.text.left, first.text.right - first.text.left);
  EXPECT_EQ(second.text.right - second.text.left, third.text.right - third.text.left);
  EXPECT_LT(first.text.top, first.text.bottom);
  for (int i = 0; i < 3; ++i) {
    const LineBox line = Line(window, i);
    // With wParam 0 the index is taken from lParam. Index 0 can be asked for only in this form,
    // which is why the other form is tried from 1 upwards.
    const LRESULT baseline = SendMessageW(window, QDM_GETLINEBASELINE, 0, i);
    EXPECT_GT(baseline, line.y + line.text.top) << i;
    EXPECT_LT(baseline, line.y + line.text.bottom) << i;
    // wParam carries the index when it is not 0.
    if (i > 0) {
      EXPECT_EQ(SendMessageW(window, QDM_GETLINEBASELINE, i, 0), baseline);
    }
  }
  // Baselines are document positions, so two lines with the same font differ by exactly the line
  // pitch.
  EXPECT_EQ(SendMessageW(window, QDM_GETLINEBASELINE, 1, 0) - SendMessageW(window, QDM_GETLINEBASELINE, 0, 0),
            second.y - first.y);
}

TEST_F(GeometryQueries, LinesThatDoNotExistAnswerZeroAndAnEmptyBox) {
  HWND window = WithText(u"ab\ncd");
  for (LONG index : {2, 50, -1}) {
    // The sevens are there to be overwritten: a message that returned 0 without touching the
    // rectangle would fail the four checks on its edges.
    RECT rect{index, 7, 7, 7};
    EXPECT_EQ(SendMessageW(window, QDM_GETLINERECT, 0, reinterpret_cast<LPARAM>(&rect)), 0) << index;
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    EXPECT_EQ(SendMessageW(window, QDM_GETLINEBASELINE, 0, index), 0) << index;
    // Page numbers start at 1, so 0 is free to mean that there is no such line.
    EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMLINE, 0, index), 0) << index;
  }
  // A null rectangle carries no index, and the answer is 0 as for a missing line.
  EXPECT_EQ(SendMessageW(window, QDM_GETLINERECT, 0, 0), 0);
}

TEST_F(GeometryQueries, TextWidthAndHeightSpanTheLines) {
  HWND window = WithText(u"ab\nabcdef\nabc");
  LRESULT widest = 0;
  for (int i = 0; i < 3; ++i) {
    const LineBox line = Line(window, i);
    widest = std::max<LRESULT>(widest, line.text.right - line.text.left);
  }
  EXPECT_EQ(SendMessageW(window, QDM_GETTEXTWIDTH, 0, 0), widest);
  // Confirms that the maximum came from "abcdef", the middle line, so a width taken from the first
  // or last line would not pass.
  EXPECT_EQ(widest, Line(window, 1).text.right - Line(window, 1).text.left);
  const LineBox last = Line(window, 2);
  const LRESULT height = SendMessageW(window, QDM_GETTEXTHEIGHT, 0, 0);
  // The height has to reach the bottom of the last line's text but stay below two line pitches
  // from that line's top. This leaves room for spacing under the text without fixing its amount.
  EXPECT_GE(height, last.y + last.text.bottom);
  EXPECT_LT(height, last.y + 2 * (last.y - Line(window, 1).y));

  // The extent in pixels, each plus 1.
  int32_t dpi = 0;
  SendMessageW(window, QDM_GETRESOLUTION, 0, reinterpret_cast<LPARAM>(&dpi));
  // The width is in the low word and the height in the high word. At 96 dpi a width of 1440 twips
  // gives 1440 * 96 / 1440 + 1 = 97, and the tolerance of 1 absorbs rounding to whole pixels.
  const auto extent = static_cast<uint32_t>(SendMessageW(window, QDM_GETTEXTEXTENT, 0, 0));
  EXPECT_NEAR(static_cast<double>(extent & 0xFFFF), widest * dpi / 1440.0 + 1, 1.0);
  EXPECT_NEAR(static_cast<double>(extent >> 16), height * dpi / 1440.0 + 1, 1.0);
}

TEST_F(GeometryQueries, CharacterBoxesTileTheLine) {
  HWND window = WithText(u"abc\nxyz");
  const LineBox first = Line(window, 0);
  const LineBox second = Line(window, 1);
  LRESULT y = -1;
  std::vector<qd::CharRectRequest> boxes;
  // Positions 0 to 2 are a, b and c. Position 3 is the paragraph mark and 4 is the x that starts
  // the second line.
  for (int32_t position = 0; position <= 2; ++position) {
    boxes.push_back(CharBox(window, position, &y));
    EXPECT_EQ(y, first.y) << position;
    const RECT& box = boxes.back().box;
    EXPECT_GT(box.right, box.left) << position;
    EXPECT_LT(box.top, box.bottom) << position;
    EXPECT_GE(box.top, first.text.top) << position;
    EXPECT_LE(box.bottom, first.text.bottom) << position;
  }
  // The tiling is exact: the first box starts at the line's text edge, neighbours share an edge,
  // and the last ends where the text ends. A gap or overlap of a single twip fails.
  EXPECT_EQ(boxes[0].box.left, first.text.left);
  EXPECT_EQ(boxes[1].box.left, boxes[0].box.right);
  EXPECT_EQ(boxes[2].box.left, boxes[1].box.right);
  EXPECT_EQ(boxes[2].box.right, first.text.right);
  // The paragraph mark's box is the end mark behind the text.
  const qd::CharRectRequest mark = CharBox(window, 3, &y);
  EXPECT_EQ(y, first.y);
  EXPECT_EQ(mark.box.left, first.text.right);
  EXPECT_GE(mark.box.right, mark.box.left);
  // A character of the second line answers that line's y.
  const qd::CharRectRequest x = CharBox(window, 4, &y);
  EXPECT_EQ(y, second.y);
  EXPECT_EQ(x.box.left, second.text.left);
  // The tops are equal although the characters stand on different lines, which shows that the box
  // is relative to the line and has to be added to y.
  EXPECT_EQ(x.box.top, boxes[0].box.top);
}

TEST_F(GeometryQueries, CharacterBoxOfAPositionOutsideTheTextIsNotGiven) {
  HWND window = WithText(u"abc\nxyz");
  // The text is seven characters long, so its end is position 7 and 8 is the first position beyond
  // it.
  for (int32_t position : {-1, 8, 1000}) {
    qd::CharRectRequest request{};
    request.position = position;
    // Recognisable values in the box show that a refused request leaves it as the caller filled
    // it, unlike the line query, which clears its rectangle.
    request.box = RECT{1, 2, 3, 4};
    EXPECT_EQ(SendMessageW(window, QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request)), 0) << position;
    EXPECT_EQ(request.box.left, 1) << position;
    EXPECT_EQ(request.box.bottom, 4) << position;
  }
  // An unanswerable position is an ordinary result here and records no error.
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(GeometryQueries, CharacterFromPointSnapsByThirds) {
  HWND window = WithText(u"abcd\nwxyz");
  const LineBox lines[2] = {Line(window, 0), Line(window, 1)};
  for (int line = 0; line < 2; ++line) {
    for (int32_t k = 0; k < 4; ++k) {
      // Each line takes five positions, four letters and the paragraph mark, so the second line
      // starts at 5. Its last letter is position 8, and the right part of that letter answers 9,
      // the end of the text.
      const int32_t position = line * 5 + k;
      LRESULT y = 0;
      const RECT box = CharBox(window, position, &y).box;
      const int32_t width = box.right - box.left;
      // A width of at least 6 makes width / 6 at least 1, which keeps both probe points off the
      // character's edges.
      ASSERT_GT(width, 5);
      // The left third of a character selects the boundary before it, the rest the one after.
      EXPECT_EQ(CharAt(window, InBand(lines[line], box.left + width / 6)), position) << position;
      // The probes lie one sixth in from either side. For a box from 0 to 120 they are at 20,
      // inside the left third that ends at 40, and at 100, well beyond it.
      EXPECT_EQ(CharAt(window, InBand(lines[line], box.right - width / 6)), position + 1) << position;
    }
  }
}

TEST_F(GeometryQueries, CharacterFromPointOffTheTextIsNone) {
  // The blank middle paragraph provides a line that has a box but no character to hit.
  HWND window = WithText(u"abcd\n\nwxyz");
  const LineBox first = Line(window, 0);
  const LineBox empty = Line(window, 1);
  struct Case {
    POINT point;
    LRESULT expected;
  } cases[] = {
      {InBand(first, first.text.left), 0},
      {InBand(first, first.text.right), 4},
      {InBand(first, first.text.right + 200), -1},
      {InBand(first, first.text.left - 1), -1},
      // The text band's own edges are outside it.
      {POINT{first.text.left + 10, static_cast<int32_t>(first.y) + first.text.top}, -1},
      {POINT{first.text.left + 10, static_cast<int32_t>(first.y) + first.text.bottom}, -1},
      // A line that shows no character.
      {InBand(empty, empty.text.left), -1},
  };
  // The outer edges of the text count as hits and answer 0 and 4, while one twip further left
  // already answers -1. Vertically it is the other way round, as the band's top and bottom are
  // misses.
  for (const Case& c : cases) {
    EXPECT_EQ(CharAt(window, c.point), c.expected) << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(GeometryQueries, CharacterFromPointInClientPixelsFollowsZoomAndScroll) {
  HWND window = WithText(u"abcd\nwxyz");
  const LineBox second = Line(window, 1);
  LRESULT y = 0;
  // Position 7 is the y of the second line, since that line starts at 5. The point five sixths
  // into it selects the boundary after it, 8.
  const RECT box = CharBox(window, 7, &y).box;
  const POINT document = InBand(second, box.right - (box.right - box.left) / 6);
  // Fixes the expected answer in document twips first, so a failure in the loop points to the
  // pixel conversion.
  ASSERT_EQ(CharAt(window, document), 8);
  for (int zoom : {100, 200}) {
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      instance->zoom = static_cast<uint16_t>(zoom);
      // The second round scrolls by 100 twips as well as zooming, so an answer that applies only
      // one of them, or scales before subtracting the scroll, moves away from the point.
      instance->scroll_y = zoom == 200 ? 100 : 0;
    });
    POINT client = ToClient(window, document);
    EXPECT_EQ(SendMessageW(window, QDM_CHARFROMPOINT, 0, reinterpret_cast<LPARAM>(&client)), 8) << zoom;
  }
}

TEST_F(GeometryQueries, AnswersAcrossBlocksCountDocumentWideLines) {
  // Long enough to be kept in more than one block.
  std::u16string text;
  // Each paragraph is 24 characters long, which makes 24004 characters in all with the final word.
  for (int i = 0; i < 1000; ++i) {
    text += u"paragraph number " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" text\n";
  }
  text += u"last";
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  // A vertically scrolling view lays the whole text out, not only what fits the window.
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->view_mode |= 0x4000; });
  ASSERT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  int blocks = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { blocks = instance->block_count; });
  // With a single block the test would pass without crossing a boundary, so it stops here if the
  // text was not split.
  ASSERT_GE(blocks, 2);
  const auto lines = static_cast<int>(SendMessageW(window, QDM_GETLINECOUNT, 0, 0));
  // One line per paragraph is what lets the loop use index + 1 both as line number and as
  // paragraph number.
  ASSERT_EQ(lines, 1001);
  // Lines in the first block, near the boundary and at the end.
  for (int index : {0, 5, 600, 850, 1000}) {
    const LineBox line = Line(window, index);
    const LRESULT start = SendMessageW(window, QDM_GETLINESTART, 0, index);
    EXPECT_EQ(line.y, Line(window, 0).y + index * (Line(window, 1).y - Line(window, 0).y)) << index;
    // One twip right of the text edge is inside the left third of the first character, so the hit
    // must be the line's start position.
    const POINT document = InBand(line, line.text.left + 1);
    EXPECT_EQ(CharAt(window, document), start) << index;
    LRESULT y = 0;
    CharBox(window, static_cast<int32_t>(start), &y);
    EXPECT_EQ(y, line.y) << index;
    EXPECT_EQ(SendMessageW(window, QDM_GETLINEBASELINE, 0, index) - line.y,
              SendMessageW(window, QDM_GETLINEBASELINE, 0, 0)) << index;
    // Scrolling the line to the top of the view keeps the client point near the window's origin.
    // It has to happen before the conversion, which subtracts the new scroll.
    WithInstance(window, [&](qd::CEditorInstance* instance) { instance->scroll_y = static_cast<int32_t>(line.y); });
    POINT client = ToClient(window, document);
    EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 1, reinterpret_cast<LPARAM>(&client)), index + 1) << index;
    EXPECT_EQ(SendMessageW(window, QDM_PARAGRAPHFROMPOINT, 0, reinterpret_cast<LPARAM>(&client)), index + 1) << index;
  }
}

TEST_F(GeometryQueries, LineAndParagraphUnderAClientPoint) {
  // One wrapped paragraph of several lines, then a short one.
  HWND window = WithText(
      u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
      u"seventeen eighteen nineteen twenty\nend",
      RECT{10, 10, 210, 310});
  const auto lines = static_cast<int>(SendMessageW(window, QDM_GETLINECOUNT, 0, 0));
  // The paragraph "end" takes one line, so three lines are the least that prove the long paragraph
  // wrapped.
  ASSERT_GE(lines, 3);
  for (int i = 0; i < lines; ++i) {
    const LineBox line = Line(window, i);
    POINT client = ToClient(window, InBand(line, line.text.left + 20));
    EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 0, reinterpret_cast<LPARAM>(&client)), i + 1) << i;
    EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 1, reinterpret_cast<LPARAM>(&client)), i + 1) << i;
    // All lines but the last belong to the wrapped first paragraph; only the last is paragraph 2.
    const LRESULT paragraph = i + 1 < lines ? 1 : 2;
    EXPECT_EQ(SendMessageW(window, QDM_PARAGRAPHFROMPOINT, 0, reinterpret_cast<LPARAM>(&client)), paragraph) << i;
  }
  // Below the text: the nearest line is the last, but it does not lie inside its box.
  const LineBox last = Line(window, lines - 1);
  POINT below = ToClient(window, POINT{last.text.left + 20, static_cast<int32_t>(last.y) + 5000});
  // wParam 0 asks for the nearest line and wParam 1 for a line whose box holds the point. Answers
  // count from 1, so 0 can mean none. The paragraph query goes by the nearest line as well.
  EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 0, reinterpret_cast<LPARAM>(&below)), lines);
  EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 1, reinterpret_cast<LPARAM>(&below)), 0);
  EXPECT_EQ(SendMessageW(window, QDM_PARAGRAPHFROMPOINT, 0, reinterpret_cast<LPARAM>(&below)), 2);
  EXPECT_EQ(SendMessageW(window, QDM_LINEFROMPOINT, 0, 0), 0);
}

TEST_F(GeometryQueries, CaretPointAndBoxStandAtTheCaret) {
  HWND window = WithText(u"abcd\nwxyz");
  // Start and end are packed into the two words of lParam, and equal values leave a bare caret,
  // here before the y of "wxyz".
  SendMessageW(window, QDM_SETSEL, 0, (7 << 16) | 7);
  // Centred: the caret stands away from the layout origin; the pass places it.
  SendMessageW(window, QDM_SETPARAALIGNMENT, 3, 0);
  // Read after the alignment change, because centring moves the text and an earlier box would have
  // the old left edge.
  const LineBox second = Line(window, 1);
  LRESULT y = 0;
  const RECT box = CharBox(window, 7, &y).box;
  RECT caret{};
  EXPECT_EQ(SendMessageW(window, QDM_GETCARETRECT, 0, reinterpret_cast<LPARAM>(&caret)), 1);
  // The caret stands at the character's left edge, on its line, as high as its font.
  EXPECT_NEAR(caret.left, box.left, 15);
  EXPECT_GT(caret.right, caret.left);
  // The caret rectangle is in document coordinates, so the line's y is added to the box edges,
  // which are relative to the line.
  EXPECT_EQ(caret.top, second.y + box.top);
  EXPECT_EQ(caret.bottom, second.y + box.bottom);

  CaretStateRecord state{};
  EXPECT_EQ(SendMessageW(window, QDM_GETCARETSTATE, 0, reinterpret_cast<LPARAM>(&state)), 1);
  // The record is packed: its fields are read through copies.
  const INT state_x = state.caret_x;
  const INT state_y = state.caret_y;
  const INT state_width = state.caret_width;
  const INT state_height = state.caret_height;
  const POINT expected = ToClient(window, POINT{caret.left, caret.top});
  EXPECT_NEAR(state_x, expected.x, 1);
  EXPECT_NEAR(state_y, expected.y, 1);
  const POINT bottom = ToClient(window, POINT{caret.left, caret.bottom});
  // The height is taken between two converted edges, each cut to whole pixels by itself, so it may
  // differ by 1 from a height converted in one step.
  EXPECT_NEAR(state_height, bottom.y - expected.y, 1);

  // The same point in screen pixels, and the caret's size in pixels.
  POINT screen{state_x, state_y};
  ClientToScreen(window, &screen);
  // Low word x, high word y. The size below is packed the same way, with the width low and the
  // height high.
  const auto packed = static_cast<uint32_t>(SendMessageW(window, QDM_GETCARETPOS, 0, 0));
  EXPECT_EQ(static_cast<LONG>(packed & 0xFFFF), screen.x);
  EXPECT_EQ(static_cast<LONG>(packed >> 16), screen.y);
  const auto size = static_cast<uint32_t>(SendMessageW(window, QDM_GETCARETSIZE, 0, 0));
  EXPECT_EQ(static_cast<INT>(size >> 16), state_height);
  EXPECT_EQ(static_cast<INT>(size & 0xFFFF), state_width);
}

TEST_F(GeometryQueries, CaretPointAboveTheViewIsClampedToZero) {
  HWND window = WithText(u"abcd\nwxyz");
  SendMessageW(window, QDM_SETSEL, 0, 0);
  // The caret is on the first line, so at this scroll its unclamped client y would be far below
  // zero: at 96 dpi about -100000 / 15 = -6666.
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->scroll_y = 100000; });
  CaretStateRecord state{};
  EXPECT_EQ(SendMessageW(window, QDM_GETCARETSTATE, 0, reinterpret_cast<LPARAM>(&state)), 1);
  const INT state_y = state.caret_y;
  EXPECT_EQ(state_y, 0);
}

TEST_F(GeometryQueries, PagesOutsideThePageViewAreOne) {
  HWND window = WithText(u"ab\ncd\fef");
  const auto lines = static_cast<int>(SendMessageW(window, QDM_GETLINECOUNT, 0, 0));
  for (int i = 0; i < lines; ++i) EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMLINE, 0, i), 1) << i;
  // A position past the end, such as 99, still answers page 1 instead of 0.
  for (LPARAM position : {0, 4, 7, 99}) EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMCHAR, 0, position), 1);
}

TEST_F(GeometryQueries, PagesInThePageViewAreTheLinesPages) {
  HWND window = WithText(u"ab\ncd\nef");
  ASSERT_EQ(SendMessageW(window, QDM_GETLINECOUNT, 0, 0), 3);
  // The pages as the page view's pagination would have left them in the line table.
  WithInstance(window, [](qd::CEditorInstance* instance) {
    instance->view_mode |= 0x0100;
    for (uint32_t i = 1; i <= 3; ++i) instance->first_block->Line(i).page = static_cast<uint16_t>(4 + i);
  });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMLINE, 0, i), 5 + i) << i;
  const struct {
    LPARAM position;
    LRESULT page;
  } cases[] = {{0, 5}, {2, 5}, {3, 6}, {5, 6}, {6, 7}, {8, 7}, {99, 7}};
  // Position 2 is the first paragraph mark and still on page 5, 3 starts the second line, 8 is the
  // end of the text, and 99 falls back to the last line's page.
  for (const auto& c : cases) EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMCHAR, 0, c.position), c.page) << c.position;
  // Index 3 is one past the last line. An absent line has no page, whereas a character position
  // past the end is given the last one.
  EXPECT_EQ(SendMessageW(window, QDM_PAGEFROMLINE, 0, 3), 0);
}

}  // namespace
}  // namespace qdtest
