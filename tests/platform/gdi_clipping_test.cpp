// Regions and clipping: region algebra, clip rectangles and regions on a DC, SaveDC.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using GdiClippingTest = GdiDcTest;

// CombineRgn writes into a region that already exists, so out starts as an empty one and is
// overwritten by each mode. The two squares overlap from 5,5 to 10,10, and that overlap is what
// lets one pair of shapes tell the modes apart.
TEST(GdiRegionTest, CombineAnswersTheComplexity) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, complexity;
    RECT box;
    // in must lie in the combined region and out must not. A point can be inside box and still
    // outside the region: for RGN_OR, 12,2 is within 0,0 to 15,15 but in neither square.
    POINT in, out;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    RECT box{};
    GetRgnBox(out, &box);
    EXPECT_EQ(box.left, c.box.left) << c.mode;
    EXPECT_EQ(box.right, c.box.right) << c.mode;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y)) << c.mode;
  }
  // An empty result is still a success: NULLREGION differs from ERROR, which the null second
  // source below gives.
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);
  for (HRGN r : {a, b, out}) DeleteObject(r);
}

TEST(GdiRegionTest, OffsetEqualAndRectInRegion) {
  HRGN a = CreateRectRgn(10, 10, 20, 20);
  const RECT small{0, 0, 10, 10};
  HRGN b = CreateRectRgnIndirect(&small);
  EXPECT_FALSE(EqualRgn(a, b));
  EXPECT_EQ(OffsetRgn(b, 10, 10), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(a, b));
  // A region leaves out its right and bottom edges, so the last pixel of a is 19,19. A rectangle
  // starting at 20,20 only touches it, while one starting at 19,19 shares that pixel.
  const RECT touching{20, 20, 30, 30}, overlapping{19, 19, 30, 30};
  EXPECT_FALSE(RectInRegion(a, &touching));
  EXPECT_TRUE(RectInRegion(a, &overlapping));
  HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_TRUE(PtInRegion(round, 10, 10));
  for (HRGN r : {a, b, round}) DeleteObject(r);
}

TEST_F(GdiClippingTest, IntersectAndExcludeClipRect) {
  EXPECT_EQ(IntersectClipRect(dc_, 2, 2, 10, 10), SIMPLEREGION);
  // Cutting a hole out of the middle leaves an area that is no longer one rectangle, though its
  // box stays 2 to 10.
  EXPECT_EQ(ExcludeClipRect(dc_, 4, 4, 6, 6), COMPLEXREGION);
  const RECT all{0, 0, width_, height_};
  FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc_, 1, 1), CLR_INVALID);  // outside the clip, as on Windows
  RECT box{};
  EXPECT_EQ(GetClipBox(dc_, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 10);
  // GetPixel fails outside the clip and Row would show '?' there, so the clip must go before the
  // rows are read.
  SelectClipRgn(dc_, nullptr);
  EXPECT_EQ(Row(1, 0, 12), "............");
  EXPECT_EQ(Row(3, 0, 12), "..########..");
  EXPECT_EQ(Row(4, 0, 12), "..##..####..");
}

TEST_F(GdiClippingTest, SelectClipRgnCopiesAndNullResets) {
  HRGN region = CreateRectRgn(0, 0, 3, 3);
  EXPECT_EQ(SelectClipRgn(dc_, region), SIMPLEREGION);
  OffsetRgn(region, 10, 10);  // the DC kept its own copy
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc_, got), 1);
  EXPECT_TRUE(PtInRegion(got, 1, 1));
  EXPECT_FALSE(PtInRegion(got, 11, 11));
  EXPECT_FALSE(PtVisible(dc_, 5, 5));
  SelectClipRgn(dc_, nullptr);
  // 0 means that no clip region is set; 1 above meant that one was copied into got, which has to
  // exist beforehand.
  EXPECT_EQ(GetClipRgn(dc_, got), 0);
  EXPECT_TRUE(PtVisible(dc_, 5, 5));
  DeleteObject(region);
  DeleteObject(got);
}

TEST_F(GdiClippingTest, ClipRectanglesAreMappedToDeviceUnits) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 1440, 1440, nullptr);
  SetViewportExtEx(dc_, 96, 96, nullptr);
  IntersectClipRect(dc_, 0, 0, 150, 150);  // 10 x 10 pixels
  RECT box{};
  GetClipBox(dc_, &box);
  // GetClipBox answers in logical units, so the 10 pixels come back as 150.
  EXPECT_EQ(box.right, 150);
  // The clip stays in device pixels when the mapping changes, so in MM_TEXT column 9 is inside and
  // column 10 outside.
  SetMapMode(dc_, MM_TEXT);
  EXPECT_TRUE(PtVisible(dc_, 9, 9));
  EXPECT_FALSE(PtVisible(dc_, 10, 9));
}

TEST_F(GdiClippingTest, RestoreDcBringsTheClipBack) {
  const int level = SaveDC(dc_);
  IntersectClipRect(dc_, 0, 0, 1, 1);
  EXPECT_FALSE(PtVisible(dc_, 5, 5));
  RestoreDC(dc_, level);
  EXPECT_TRUE(PtVisible(dc_, 5, 5));
  // The level from SaveDC was popped above, so -1, the most recent save, finds none and must leave
  // the clip alone.
  RestoreDC(dc_, -1);  // nothing left to restore
  EXPECT_TRUE(PtVisible(dc_, 5, 5));
}

TEST_F(GdiClippingTest, FillAndFrameRegion) {
  HRGN region = CreateRectRgn(1, 1, 7, 5);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // The frame is drawn inside the region: 1,1 to 7,5 covers columns 1 to 6 and rows 1 to 4, and
  // the one-pixel border takes the outermost of these.
  EXPECT_TRUE(FrameRgn(dc_, region, black, 1, 1));
  const std::vector<std::string> expected = {"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"};
  EXPECT_EQ(Rows(0, 6, 0, 8), expected);
  EXPECT_TRUE(FillRgn(dc_, region, black));
  EXPECT_EQ(Row(2, 0, 8), ".######.");
  EXPECT_TRUE(InvertRgn(dc_, region));
  EXPECT_EQ(Row(2, 0, 8), "........");
  DeleteObject(region);
}

}  // namespace
