// The marks layout and editing leave on the screen, read back from the desktop surface of a
// 600 x 300 pixel editor window (96 dpi, zoom 100: 15 twips a pixel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_window_fixture.h"
#include "layout/caret.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"

namespace {

constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// The bitwise complement of kGrey: 0xFFFFFF - 0x808080 = 0x7F7F7F. Inverting twice therefore gives
// kGrey back, which the tests use to show that a mark drawn again disappears.
constexpr COLORREF kInvertedGrey = 0x7F7F7F;

// The rectangle is held by value because lparam is a pointer that is followed only during the
// call.
struct OwnerCall {
  UINT message;
  WPARAM wparam;
  RECT rect;
};
// The owner callback is a plain function without a context argument, so its records go to this
// static list. It outlives a test, and SetUp empties it.
std::vector<OwnerCall>& OwnerCalls() {
  static std::vector<OwnerCall> calls;
  return calls;
}
// Reads lparam as a RECT whatever the message is, so it may be installed only while the owner
// calls carry one.
LRESULT RecordOwnerCall(UINT message, WPARAM wparam, LPARAM lparam) {
  OwnerCalls().push_back({message, wparam, *reinterpret_cast<const RECT*>(lparam)});
  return 0;
}

class EditMarksTest : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    OwnerCalls().clear();
    // Painted after the window exists, so whatever its creation drew is covered and a pixel that
    // is no longer grey comes from a mark.
    QdTestClearDesktop(kGrey);
    WithInstance([](qd::CEditorInstance* instance) {
      instance->zoom = 100;
      instance->scroll_x = 0;
      instance->scroll_y = 0;
      instance->view_mode = 0;
      // Starting with one unrelated bit set lets the tests see that drawing the overflow sign
      // changes its own request bit and leaves this one alone.
      instance->layout_request_bits = qd::kRequestLocateCaret;
    });
  }

  // Positions and extent are in twips. At zoom 100 and 96 dpi, x = 1500 lands on pixel 1500 / 15 =
  // 100, less any scroll offset.
  void Mark(int32_t x, int32_t y, int32_t extent, int kind, uint32_t target = qd::kDrawScreen) {
    WithInstance([&](qd::CEditorInstance* instance) {
      HDC dc = GetDC(window_);
      qd::DrawEditMark(window_, dc, instance, x, y, extent, kind, target);
      ReleaseDC(window_, dc);
    });
  }

  // The pixels of a rectangle as rows of characters: 'k' black, 'w' white, 'i' inverted
  // grey, '.' the untouched grey, '?' anything else.
  std::vector<std::string> Picture(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive: Picture(99, 9, 103, 11) gives two rows of four characters,
    // for pixel rows 9 and 10 and columns 99 to 102.
    std::vector<std::string> rows;
    for (int y = top; y < bottom; ++y) {
      std::string row;
      for (int x = left; x < right; ++x) {
        const COLORREF c = QdTestGetPixel(window_, x, y);
        row += c == kBlack ? 'k' : c == kWhite ? 'w' : c == kGrey ? '.' : c == kInvertedGrey ? 'i' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
};

using Rows = std::vector<std::string>;

TEST_F(EditMarksTest, OverflowSignIsABlackSquareWithAWhitePlusOnTheViewBottom) {
  Mark(0, 0, 0, qd::kMarkOverflow);
  // 120 twips = 8 pixels, centred across the 600-pixel view, its bottom on pixel row 300.
  const Rows expected = {
      "..........",  //
      ".kkkkkkkk.",  //
      ".kkkwwkkk.",  //
      ".kkkwwkkk.",  //
      ".kwwwwwwk.",  //
      ".kwwwwwwk.",  //
      ".kkkwwkkk.",  //
      ".kkkwwkkk.",  //
      ".kkkkkkkk.",
  };
  // Eight pixels centred in 600 cover columns 296 to 303, and resting on the bottom edge they
  // cover rows 292 to 299. The picture starts one pixel further out, so it also shows the grey
  // border at the left, right and top.
  EXPECT_EQ(Picture(295, 291, 305, 300), expected);
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->layout_request_bits, qd::kRequestLocateCaret | qd::kRequestOverflowMark);
  });
  Mark(0, 0, 0, qd::kMarkOverflow);
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->layout_request_bits, qd::kRequestLocateCaret) << "drawing the sign toggles the request";
  });
}

TEST_F(EditMarksTest, NoOverflowSignInAControlThatScrolls) {
  WithInstance([](qd::CEditorInstance* instance) { instance->view_mode = 0x4000; });
  Mark(0, 0, 0, qd::kMarkOverflow);
  // The area is larger than the place where the sign would stand, columns 296 to 303 and rows 292
  // to 299, so a shifted sign would be noticed as well.
  EXPECT_EQ(Picture(290, 285, 310, 300), Rows(15, std::string(20, '.')));
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->layout_request_bits, qd::kRequestLocateCaret);
  });
}

TEST_F(EditMarksTest, HiddenTextBarsAreInvertedBesideX) {
  WithInstance([](qd::CEditorInstance* instance) { instance->scroll_y = 150; });
  Mark(1500, 300, 300, qd::kMarkHiddenAtStart);  // from x 100 px, rows (300 - 150) / 15 = 10 .. 30
  Mark(3000, 300, 300, qd::kMarkHiddenAtEnd);    // ending at x 200 px
  // The bar is two pixels wide and starts at column 100. Row 9 is untouched and row 10 is the
  // first inverted one; the next check finds row 29 as the last, since 300 twips are 20 pixels.
  EXPECT_EQ(Picture(99, 9, 103, 11), (Rows{"....", ".ii."}));
  EXPECT_EQ(Picture(99, 29, 103, 31), (Rows{".ii.", "...."}));
  // The end mark lies to the left of its x: columns 198 and 199 are inverted and column 200 is
  // not.
  EXPECT_EQ(Picture(197, 20, 201, 21), (Rows{".ii."}));
  Mark(1500, 300, 300, qd::kMarkHiddenAtStart);  // drawn again: gone
  EXPECT_EQ(Picture(99, 9, 103, 31), Rows(22, "...."));
}

TEST_F(EditMarksTest, DottedBreakLinesOnTheBaseline) {
  Mark(1500, 600, 150, qd::kMarkBreakLine);  // x 100 .. 110 px, baseline row 40
  // The dots lie on row 39, directly above baseline row 40. 150 twips are 10 pixels, which gives
  // five dots at columns 100, 102, 104, 106 and 108.
  EXPECT_EQ(Picture(99, 38, 111, 41), (Rows{"............", ".k.k.k.k.k..", "............"}));
  Mark(1500, 1200, 90, qd::kMarkSectionBreak);  // a second row 2 pixels higher, baseline row 80
  // 90 twips are 6 pixels, so three dots a row, on row 79 above the baseline and on row 77.
  EXPECT_EQ(Picture(99, 76, 107, 80), (Rows{"........", ".k.k.k..", "........", ".k.k.k.."}));
}

// The mark passes y and extent as 0, yet the line runs from the top of the client area down to its
// last even row, 298 of 300.
TEST_F(EditMarksTest, DropLineInvertsEverySecondPixelDownTheClient) {
  Mark(1500, 0, 0, qd::kMarkDropLine);
  std::string column;
  for (int y = 0; y < 6; ++y) column += QdTestGetPixel(window_, 100, y) == kInvertedGrey ? 'i' : '.';
  EXPECT_EQ(column, "i.i.i.");
  EXPECT_EQ(QdTestGetPixel(window_, 100, 298), kInvertedGrey);
  EXPECT_EQ(QdTestGetPixel(window_, 101, 0), kGrey);
  Mark(1500, 0, 0, qd::kMarkDropLine);
  EXPECT_EQ(QdTestGetPixel(window_, 100, 0), kGrey) << "drawn twice the line is gone";
}

TEST_F(EditMarksTest, HostedDisplayTellsTheOwnerWhereTheDropLineGoes) {
  WithInstance([&](qd::CEditorInstance* instance) {
    instance->behaviour_options |= 0x200000;
    instance->top_control_window = window_;
    instance->owner_callback = RecordOwnerCall;
  });
  Mark(1500, 1, 0, qd::kMarkDropLine);
  Mark(1500, 0, 0, qd::kMarkDropLine);  // y other than 1: nothing
  ASSERT_EQ(OwnerCalls().size(), 1u);
  EXPECT_EQ(OwnerCalls()[0].message, 2087u);
  EXPECT_EQ(OwnerCalls()[0].wparam, 2u);
  EXPECT_EQ(OwnerCalls()[0].rect.left, 100);
  EXPECT_EQ(OwnerCalls()[0].rect.top, 0);
  EXPECT_EQ(OwnerCalls()[0].rect.right, 101);
  EXPECT_EQ(OwnerCalls()[0].rect.bottom, kHeight);
  EXPECT_EQ(QdTestGetPixel(window_, 100, 0), kGrey) << "the host draws it";
  // Undone before TearDown destroys the window, so that no owner call made during destruction
  // reaches RecordOwnerCall, which would read its lparam as a RECT.
  WithInstance([&](qd::CEditorInstance* instance) {
    instance->top_control_window = nullptr;
    instance->owner_callback = nullptr;
    instance->behaviour_options &= ~0x200000u;
  });
}

TEST_F(EditMarksTest, ScreenMappingIsRestored) {
  WithInstance([&](qd::CEditorInstance* instance) {
    HDC dc = GetDC(window_);
    qd::SetTwipsMapping(dc, 300, 100, 1, instance);
    qd::MappingState before{};
    // Saved once for the whole loop. A kind that left the mapping changed would also make later
    // kinds fail, so the first kind reported is the one to look at.
    qd::SaveMapping(dc, &before);
    for (int kind : {1, 2, 3, 5, 7, 9, 10, 11}) {
      qd::DrawEditMark(window_, dc, instance, 1500, 300, 300, kind, qd::kDrawScreen);
      qd::MappingState after{};
      qd::SaveMapping(dc, &after);
      EXPECT_EQ(after.mode, before.mode) << kind;
      EXPECT_EQ(after.window_extent.cx, before.window_extent.cx) << kind;
      EXPECT_EQ(after.window_extent.cy, before.window_extent.cy) << kind;
      EXPECT_EQ(after.viewport_extent.cx, before.viewport_extent.cx) << kind;
      EXPECT_EQ(after.window_origin.x, before.window_origin.x) << kind;
    }
    ReleaseDC(window_, dc);
  });
}

}  // namespace
