// The band highlight on the screen: Shift-extension inverts exactly the band between the
// old and the new caret, going back restores the picture byte for byte, and the lines
// below the client area are neither measured nor drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "caret_fixture.h"
#include "edit/selection_highlight.h"
#include "qd34.h"
#include "store/text_block.h"

namespace {

using edit_test::CaretWindowTest;

// Moves the selection of a window by caret commands, key messages, mouse points and QDM_SETSEL,
// and judges the highlight by the pixels read back. Several tests take a picture after a step,
// paint the window and take another, so that the highlight drawn piece by piece has to equal the
// one a paint draws. The one-character tests compare with the picture before the step instead. The
// last two tests call the highlight functions directly, one for hit testing and one to count text
// measurements.
constexpr int kRows = 60;
constexpr int kColumns = 200;

// Pixels are stored row by row, so the one at (x, y) is element y * kColumns + x; the comparisons
// below index by the same rule.
std::vector<COLORREF> Picture(HWND window) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) pixels.push_back(QdTestGetPixel(window, x, y));
  }
  return pixels;
}

int g_measured = 0;
// Only counts, then hands on to the fixture's measurer, so the widths stay those the layout was
// made with.
BOOL CountingHundredTwips(HDC dc, const WCHAR* text, int count, int32_t* cumulative, SIZE* size) {
  ++g_measured;
  return edit_test::HundredTwipsEach(dc, text, count, cumulative, size);
}

class SelectionBandTest : public CaretWindowTest {
 protected:
  // The device x of a layout x in the window's twips mapping.
  int DeviceX(int32_t x) {
    HDC dc = GetDC(window_);
    int device = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::SetTwipsMapping(dc, instance->scroll_x, 100, 1, instance);
      // Only x is read back, so the y of the point does not matter.
      POINT p{x, 0};
      LPtoDP(dc, &p, 1);
      device = p.x;
    });
    ReleaseDC(window_, dc);
    return device;
  }
  void ExpectOneBoxInvertedAndRestored(const std::function<void(bool)>& extend);
  // The answer is in layout units; it has to go through DeviceX before it can be compared with a
  // column of Picture.
  int32_t CaretX() {
    int32_t x = 0;
    WithInstance([&](qd::CEditorInstance* instance) { x = instance->caret.x; });
    return x;
  }
};

// Shift+Right from "ab|cdef" inverts exactly the box of "c"; Shift+Left restores the picture.
// `extend` moves the caret one character with the selection (true: right).
void SelectionBandTest::ExpectOneBoxInvertedAndRestored(const std::function<void(bool)>& extend) {
  Show(u"abcdef\nghij");
  Select(2, 2);
  Paint();
  const int32_t from_x = CaretX();
  const std::vector<COLORREF> before = Picture(window_);
  extend(true);
  const int32_t to_x = CaretX();
  // Without a move to the right there is no band, and the box checks below would mean nothing.
  ASSERT_GT(to_x, from_x);
  const std::vector<COLORREF> extended = Picture(window_);
  // The changed pixels form one rectangle from the old caret's x to the new one's, each
  // the inverse of what was there.
  int top = kRows, bottom = -1, left = kColumns, right = -1;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const size_t i = static_cast<size_t>(y * kColumns + x);
      if (before[i] == extended[i]) continue;
      EXPECT_EQ(extended[i], before[i] ^ 0xFFFFFFu) << x << "," << y;
      // The limits start inside out (top 60, bottom -1), so the first changed pixel sets all four,
      // and with no change at all bottom stays below top, which the assertion after the loops
      // catches.
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(bottom, top) << "something was inverted";
  EXPECT_EQ(left, DeviceX(from_x));
  // `right` is the last changed column, while the new caret's x is the first column past the band:
  // a band over columns 10 to 16 has its new caret at 17.
  EXPECT_EQ(right + 1, DeviceX(to_x));
  int changed = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      changed += before[static_cast<size_t>(y * kColumns + x)] != extended[static_cast<size_t>(y * kColumns + x)];
    }
  }
  // Every changed pixel lies within the limits by the way they were found, so a count equal to the
  // area means that the box has no holes.
  EXPECT_EQ(changed, (bottom - top + 1) * (right - left + 1)) << "the whole box and nothing else";
  EXPECT_LT(bottom, 20) << "on the first line";

  extend(false);
  (void)QdTestPump();
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  const std::vector<COLORREF> after = Picture(window_);
  EXPECT_TRUE(after == before) << "the picture is restored byte for byte";
}

TEST_F(SelectionBandTest, ShiftRightInvertsOneCharacterBoxAndShiftLeftRestoresThePicture) {
  // The ASSERT returns from the lambda only; the helper goes on, and its own check that the caret
  // moved stops it if the first step did nothing.
  ExpectOneBoxInvertedAndRestored(
      [&](bool right) { ASSERT_EQ(Run(right ? qd::kCaretExtendCharRight : qd::kCaretExtendCharLeft), 1); });
}

TEST_F(SelectionBandTest, ShiftArrowKeyDownsRepaintOnlyTheBand) {
  ExpectOneBoxInvertedAndRestored([&](bool right) {
    BYTE keys[256] = {};
    // The key message carries no modifiers, so Shift is set in the thread's keyboard state, where
    // the high bit means down. It is cleared again before the pump, so that nothing handled later
    // sees Shift held.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    (void)SendMessageW(window_, WM_KEYDOWN, right ? VK_RIGHT : VK_LEFT, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    (void)QdTestPump();
  });
}

TEST_F(SelectionBandTest, TheBandsAddUpToWhatAPaintOfTheSelectionDraws) {
  Show(u"abcdef\nghij\nklmno");
  Select(2, 2);
  Paint();
  // The caret goes 2, 3, 10, 11, 10, 3, 4 with the anchor staying at 2, so the band grows and
  // shrinks both within a line and across the line end.
  for (int command : {qd::kCaretExtendCharRight, qd::kCaretExtendLineDown, qd::kCaretExtendCharRight,
                      qd::kCaretExtendCharLeft, qd::kCaretExtendLineUp, qd::kCaretExtendCharRight}) {
    ASSERT_EQ(Run(command), 1) << command;
    const std::vector<COLORREF> banded = Picture(window_);
    // This paint is also the starting picture of the next command, so a mismatch belongs to the
    // command named in the message.
    Paint();
    EXPECT_TRUE(Picture(window_) == banded) << "after command " << command;
  }
  EXPECT_EQ(Selection(), std::make_pair(4, 2));
}

TEST_F(SelectionBandTest, MouseSelectionsLeaveWhatAPaintDraws) {
  Show(u"foo bar baz\nsecond line\nthird");
  Select(1, 1);
  Paint();
  const struct {
    int command;
    POINT point;
    bool released;  // the button goes up after the step
  } steps[] = {{qd::kCaretSelectWord, {}, true},          {qd::kCaretPlaceAtPoint, {-200, 300}, false},
               {qd::kCaretDragToPoint, {300, 580}, true},  {qd::kCaretSelectParagraphAtPoint, {150, 20}, true},
               {qd::kCaretPlaceAtPoint, {415, 300}, true}, {qd::kCaretShiftClickAtPoint, {115, 20}, true}};
  for (const auto& step : steps) {
    ASSERT_EQ(Run(step.command, step.point), 1) << step.command;
    if (step.released) {
      // No button-up message is sent; clearing these four bits stands for the release. The place
      // step before the drag leaves them alone, so that the drag finds the button still held.
      WithInstance([](qd::CEditorInstance* instance) { instance->style_options &= ~0xF000u; });
    }
    (void)QdTestPump();
    const std::vector<COLORREF> shown = Picture(window_);
    Paint();
    EXPECT_TRUE(Picture(window_) == shown) << "after command " << step.command;
  }
  // The pair is caret, then anchor. The last plain click, at x 415, set the anchor at column 4 of
  // the second line, which starts at 12, hence 16; the Shift-click then took the caret to 1 on the
  // first line.
  EXPECT_EQ(Selection(), std::make_pair(1, 16));
}

TEST_F(SelectionBandTest, SettingTheSelectionByMessageDrawsWhatAPaintDraws) {
  Show(u"first line\nsecond line\nthird line");
  Paint();
  // The pairs run forwards over a line end (the second line starts at 11), backwards, empty, with
  // -1 as an end, and empty again. Each one starts from the selection before it, so the old
  // highlight has to go as well as the new one appear.
  const int32_t pairs[][2] = {{2, 14}, {20, 5}, {7, 7}, {0, -1}, {30, 30}};
  for (const auto& pair : pairs) {
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
    (void)QdTestPump();
    const std::vector<COLORREF> shown = Picture(window_);
    Paint();
    EXPECT_TRUE(Picture(window_) == shown) << pair[0] << ", " << pair[1];
  }
}

TEST_F(SelectionBandTest, TheTranslucentHighlightCrossesTheAnchorWithoutADoubleLayer) {
  WithInstance([](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x10000; });
  Show(u"abcdefgh\nijkl");
  Select(3, 3);
  Paint();
  // The caret goes 3, 4, 5, 4, 3, 2, 1, 2: the fourth command empties the selection at the anchor
  // and the fifth opens it on the other side. Unlike an inversion, a blend drawn twice does not
  // cancel out but gets deeper, so overlapping bands would show against the paint.
  for (int command : {qd::kCaretExtendCharRight, qd::kCaretExtendCharRight, qd::kCaretExtendCharLeft,
                      qd::kCaretExtendCharLeft, qd::kCaretExtendCharLeft, qd::kCaretExtendCharLeft,
                      qd::kCaretExtendCharRight}) {
    ASSERT_EQ(Run(command), 1) << command;
    (void)QdTestPump();
    const std::vector<COLORREF> banded = Picture(window_);
    Paint();
    EXPECT_TRUE(Picture(window_) == banded) << "after command " << command;
  }
  EXPECT_EQ(Selection(), std::make_pair(2, 3));
}

TEST_F(SelectionBandTest, APointExactlyAtTheSelectionStartIsNotOnIt) {
  Show(u"abcdefgh\nijkl");
  Select(5, 2);
  WithInstance([&](qd::CEditorInstance* instance) {
    HDC dc = GetDC(window_);
    qd::CTextBlock* block = instance->first_block;
    // The anchor at 2 comes before the caret at 5, so its x is the left edge. Both edges count as
    // outside: one unit to the right of the start is on the selection, the caret's own x is not.
    const int32_t start_x = instance->anchor.x;
    const int32_t y = instance->caret.y + 10;
    EXPECT_FALSE(qd::IsPointInSelection(window_, instance, dc, block, 1, POINT{start_x, y}));
    EXPECT_TRUE(qd::IsPointInSelection(window_, instance, dc, block, 1, POINT{start_x + 1, y}));
    EXPECT_FALSE(qd::IsPointInSelection(window_, instance, dc, block, 1, POINT{instance->caret.x, y}));
    // The same x one line down misses, since the selection ends on the first line.
    EXPECT_FALSE(qd::IsPointInSelection(window_, instance, dc, block, 2, POINT{start_x + 1, y + 300}));
    ReleaseDC(window_, dc);
  });
}

TEST_F(SelectionBandTest, LinesBelowTheClientAreaAreNeitherMeasuredNorDrawn) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"ab\n";
  Show(text.c_str());
  qd::SetTextExtentMeasurerForTesting(CountingHundredTwips);
  // Returns the measurements of two calls over the same range that differ only in their last
  // argument. The counter restarts each time, so the results can be compared with each other.
  const auto invert = [&](int from, int to) {
    g_measured = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      HDC dc = GetDC(window_);
      (void)qd::SetTwipsMapping(dc, 0, 100, 1, instance);
      qd::CTextBlock* block = instance->first_block;
      const qd::CaretPosition start{block, static_cast<uint16_t>(from), 0, -1, -1, 0};
      const qd::CaretPosition end{block, static_cast<uint16_t>(to), 0, -1, -1, 0};
      qd::InvertSelectionRange(window_, dc, instance, start, end, 0, 0, 0);
      qd::InvertSelectionRange(window_, dc, instance, start, end, 0, 0, 1);
      ReleaseDC(window_, dc);
    });
    return g_measured;
  };
  const int one_line = invert(4, 5);  // inside the second line
  // A count of zero would let the comparison below pass without any measuring.
  ASSERT_GT(one_line, 0);
  // Lines are 3 characters long, so 3 * 55 + 1 = 166 lies inside the 56th line, far below the
  // window. The range cuts into the second line and that one; an equal count shows that the lower
  // cut was not measured.
  EXPECT_EQ(invert(4, 3 * 55 + 1), one_line) << "only the partial line in view is measured";
  // Taken after the measuring calls, so that whatever they left on the screen is part of the
  // baseline.
  const std::vector<COLORREF> before = Picture(window_);
  WithInstance([&](qd::CEditorInstance* instance) {
    HDC dc = GetDC(window_);
    (void)qd::SetTwipsMapping(dc, 0, 100, 1, instance);
    qd::CTextBlock* block = instance->first_block;
    qd::InvertSelectionRange(window_, dc, instance, qd::CaretPosition{block, 4, 0, -1, -1, 0},
                             qd::CaretPosition{block, 3 * 55 + 1, 0, -1, -1, 0}, 0, 0, 0);
    ReleaseDC(window_, dc);
  });
  EXPECT_NE(QdTestGetPixel(window_, 5, 40), before[static_cast<size_t>(40 * kColumns + 5)])
      << "the lines in view are highlighted";
}

}  // namespace
