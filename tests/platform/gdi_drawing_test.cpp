// Drawing on a memory bitmap with GDI's pixel rules: rectangles exclude the right and bottom
// edges, lines leave out their last pixel, raster operations combine as their truth tables.
#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

using GdiDrawingTest = GdiDcTest;

// A new DC has a black pen and a white brush, so the outline shows black on white. The box 1,1 to
// 6,5 covers columns 1 to 5 and rows 1 to 4, and its border lies on column 5 and row 4, not on 6
// and 5.
TEST_F(GdiDrawingTest, RectangleOutlinesLeftTopToRightMinusOne) {
  Rectangle(dc_, 1, 1, 6, 5);
  const std::vector<std::string> expected = {
      ".......",  //
      ".#####.",  //
      ".#...#.",  //
      ".#...#.",  //
      ".#####.",  //
      ".......",
  };
  EXPECT_EQ(Rows(0, 6, 0, 7), expected);
}

TEST_F(GdiDrawingTest, NullPenRectangleFillsOnePixelLess) {
  SelectObject(dc_, GetStockObject(NULL_PEN));
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  // With a pen this box would reach column 4 and row 3. Without one the fill stops a pixel
  // earlier, at column 3 and row 2.
  Rectangle(dc_, 1, 1, 5, 4);
  const std::vector<std::string> expected = {"......", ".###..", ".###..", "......"};
  EXPECT_EQ(Rows(0, 4, 0, 6), expected);
}

TEST_F(GdiDrawingTest, FillRectCoversLeftTopUpToRightBottom) {
  const RECT r{2, 1, 5, 3};
  FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const std::vector<std::string> expected = {"......", "..###.", "..###.", "......"};
  EXPECT_EQ(Rows(0, 4, 0, 6), expected);
}

TEST_F(GdiDrawingTest, LineToLeavesOutTheLastPixelAndMovesThePosition) {
  MoveToEx(dc_, 1, 1, nullptr);
  LineTo(dc_, 6, 1);
  // The first line leaves out 6,1, but this one starts there and draws it, so row 1 shows six
  // pixels and not five.
  LineTo(dc_, 6, 4);
  EXPECT_EQ(Row(1, 0, 8), ".######.");
  EXPECT_EQ(Row(3, 0, 8), "......#.");
  EXPECT_EQ(Row(4, 0, 8), "........");  // (6,4) itself is not drawn
  POINT cp{};
  GetCurrentPositionEx(dc_, &cp);
  EXPECT_EQ(cp.x, 6);
  EXPECT_EQ(cp.y, 4);
}

TEST_F(GdiDrawingTest, DiagonalLineStepsOnePixelPerRow) {
  MoveToEx(dc_, 0, 0, nullptr);
  LineTo(dc_, 4, 4);
  const std::vector<std::string> expected = {"#....", ".#...", "..#..", "...#.", "....."};
  EXPECT_EQ(Rows(0, 5, 0, 5), expected);
}

// A line reaching far outside the bitmap lights the same pixels inside it as the same line
// drawn on a bitmap large enough to hold all of it.
TEST_F(GdiDrawingTest, ClippedLinesKeepTheirPixels) {
  // The styled lines test more than the slope: their dash pattern must arrive at the edge of the
  // small bitmap in the phase it has on the large one, not start afresh there.
  struct Line {
    POINT a, b;
    int style;
  };
  const Line lines[] = {{{-990, 3}, {1110, 37}, PS_SOLID}, {{1110, 30}, {-990, 2}, PS_DOT},
                        {{1013, -800}, {1030, 900}, PS_DASHDOT}, {{1030, 900}, {1013, -800}, PS_SOLID}};
  for (const Line& line : lines) {
    Make(2200, 1800);
    HPEN pen = CreatePen(line.style, 0, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc_, pen);
    // Moves logical 0,0 to 1000,900 so that the coordinates down to -990 and -800 land inside the
    // 2200 x 1800 bitmap.
    SetViewportOrgEx(dc_, 1000, 900, nullptr);
    MoveToEx(dc_, line.a.x, line.a.y, nullptr);
    LineTo(dc_, line.b.x, line.b.y);
    // Row reads in logical units, so the origin goes back to 0,0 before device pixels are
    // collected.
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    std::vector<std::string> whole;
    for (int y = 900; y < 940; ++y) whole.push_back(Row(y, 2000, 2040));
    // Two blank windows would compare equal and prove nothing.
    ASSERT_NE(whole, std::vector<std::string>(40, std::string(40, '.')));  // the line crosses the window
    // Make deletes the DC, so the pen is taken out first and used again on the new DC, which has
    // its own old pen to remember.
    SelectObject(dc_, old);
    Make(40, 40);
    old = SelectObject(dc_, pen);
    // Logical 1000,0 now falls on pixel 0,0. The 40 x 40 bitmap thus shows the same part of the
    // line as columns 2000 to 2039 and rows 900 to 939 of the large one.
    SetViewportOrgEx(dc_, -1000, 0, nullptr);
    MoveToEx(dc_, line.a.x, line.a.y, nullptr);
    LineTo(dc_, line.b.x, line.b.y);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    EXPECT_EQ(Rows(0, 40, 0, 40), whole) << line.a.x << "," << line.a.y;
    SelectObject(dc_, old);
    DeleteObject(pen);
  }
}

TEST_F(GdiDrawingTest, PolygonFillsInsideAndOutlinesEveryVertex) {
  SelectObject(dc_, GetStockObject(NULL_PEN));
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  const POINT square[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
  // With no pen only the interior is painted, and it leaves out the right and bottom edges:
  // corners 1,1 and 4,3 give columns 1 to 3 and rows 1 to 2.
  Polygon(dc_, square, 4);
  const std::vector<std::string> expected = {"......", ".###..", ".###..", "......"};
  EXPECT_EQ(Rows(0, 4, 0, 6), expected);
}

TEST_F(GdiDrawingTest, WidePenCentresOnThePath) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc_, pen);
  MoveToEx(dc_, 2, 5, nullptr);
  LineTo(dc_, 20, 5);
  SelectObject(dc_, old);
  DeleteObject(pen);
  // A pen 3 wide on row 5 covers one row on either side, so rows 4 to 6 are black and rows 3 and 7
  // stay white.
  EXPECT_EQ(Pixel(10, 3), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(10, 4), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(10, 6), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(10, 7), RGB(255, 255, 255));
}

TEST_F(GdiDrawingTest, XorPenTwiceRestoresThePicture) {
  const RECT r{0, 0, 10, 10};
  HBRUSH grey = CreateSolidBrush(RGB(100, 150, 200));
  FillRect(dc_, &r, grey);
  DeleteObject(grey);
  const std::vector<COLORREF> before = Pixels(dc_, 12, 12);
  SetROP2(dc_, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc_, pen);
  // XOR with pure red flips only the red channel: 100 becomes 155 on the first pass and 100 again
  // on the second. The line runs on to column 11, past the grey square, so white pixels have to
  // come back too.
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(dc_, 0, 5, nullptr);
    LineTo(dc_, 12, 5);
    if (pass == 0) {
      EXPECT_EQ(Pixel(3, 5), RGB(100 ^ 255, 150, 200));
    }
  }
  SelectObject(dc_, old);
  DeleteObject(pen);
  EXPECT_EQ(Pixels(dc_, 12, 12), before);
}

TEST_F(GdiDrawingTest, RasterOperationsFollowTheirTruthTables) {
  struct Case {
    DWORD rop;
    COLORREF brush, dest, expected;
  };
  // The operations work bit by bit on each channel. PATINVERT, for example, gives 0xF0 ^ 0xFF =
  // 0x0F, and the last row gives 0xF0 & 0x3C = 0x30. BLACKNESS and WHITENESS get arbitrary colours
  // because neither input may affect them.
  const Case cases[] = {
      {PATCOPY, RGB(10, 20, 30), RGB(255, 255, 255), RGB(10, 20, 30)},
      {PATINVERT, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xFF)},
      {DSTINVERT, RGB(0, 0, 0), RGB(0x12, 0x34, 0x56), RGB(0xED, 0xCB, 0xA9)},
      {BLACKNESS, RGB(9, 9, 9), RGB(1, 2, 3), RGB(0, 0, 0)},
      {WHITENESS, RGB(9, 9, 9), RGB(1, 2, 3), RGB(255, 255, 255)},
      {0x00A000C9, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},  // DPa: pattern and destination
  };
  for (const Case& c : cases) {
    Clear(c.dest);
    HBRUSH brush = CreateSolidBrush(c.brush);
    HGDIOBJ old = SelectObject(dc_, brush);
    // The area covers pixels 2 to 5 each way, so 3,3 shows the result and 6,6 is the first
    // diagonal pixel that must keep dest.
    EXPECT_TRUE(PatBlt(dc_, 2, 2, 4, 4, c.rop));
    SelectObject(dc_, old);
    DeleteObject(brush);
    EXPECT_EQ(Pixel(3, 3), c.expected) << std::hex << c.rop;
    EXPECT_EQ(Pixel(6, 6), c.dest) << std::hex << c.rop;
  }
}

TEST_F(GdiDrawingTest, HatchBrushLeavesGapsInTransparentMode) {
  Clear(RGB(255, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
  // In transparent mode the gaps between the hatch lines keep the red below; in opaque mode they
  // would be painted in the background colour.
  SetBkMode(dc_, 1);  // TRANSPARENT
  const RECT r{0, 0, 16, 16};
  FillRect(dc_, &r, hatch);
  int black = 0, red = 0;
  for (int y = 0; y < 16; ++y) {
    (Pixel(0, y) == RGB(0, 0, 0) ? black : red) += 1;
  }
  // The pattern repeats after 8 rows with one line in each repeat, so 16 rows hold 2 black and 14
  // red. The lines are horizontal, so reading one column is enough.
  EXPECT_EQ(black, 2);
  EXPECT_EQ(red, 14);
  DeleteObject(hatch);
}

TEST_F(GdiDrawingTest, InvertRectAndDrawFocusRectUndoThemselves) {
  const std::vector<COLORREF> before = Pixels(dc_, 16, 16);
  const RECT r{1, 1, 12, 9};
  // Inverting and the focus frame are both their own inverse, so a second call with the same
  // rectangle has to bring back exactly the pixels saved in before.
  InvertRect(dc_, &r);
  EXPECT_EQ(Pixel(5, 5), RGB(0, 0, 0));
  InvertRect(dc_, &r);
  DrawFocusRect(dc_, &r);
  EXPECT_NE(Pixels(dc_, 16, 16), before);
  EXPECT_EQ(Pixel(5, 5), RGB(255, 255, 255));  // only the frame
  DrawFocusRect(dc_, &r);
  EXPECT_EQ(Pixels(dc_, 16, 16), before);
}

TEST_F(GdiDrawingTest, EllipseIsSymmetric) {
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  Ellipse(dc_, 2, 2, 18, 12);
  for (int y = 2; y < 12; ++y) {
    for (int x = 2; x < 18; ++x) {
      // The box ends before column 18 and row 12, so columns mirror as 19 - x (2 with 17) and rows
      // as 13 - y (2 with 11).
      ASSERT_EQ(Pixel(x, y), Pixel(2 + 18 - 1 - x, y)) << x << "," << y;
      ASSERT_EQ(Pixel(x, y), Pixel(x, 2 + 12 - 1 - y)) << x << "," << y;
    }
  }
  EXPECT_EQ(Pixel(10, 7), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(2, 2), RGB(255, 255, 255));
}

TEST_F(GdiDrawingTest, SetPixelAndGetPixelOutsideTheBitmap) {
  // SetPixel answers the colour it really set, which here is the one asked for.
  EXPECT_EQ(SetPixel(dc_, 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(Pixel(3, 4), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc_, width_, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc_, -1, 0), CLR_INVALID);
}

TEST_F(GdiDrawingTest, DrawingFollowsTheMapping) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 1440, 1440, nullptr);
  SetViewportExtEx(dc_, 96, 96, nullptr);
  const RECT r{150, 150, 300, 225};  // 10..20 x 10..15 device
  FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Back to MM_TEXT so that Row and Pixel address device pixels; under the twips mapping their
  // arguments would be scaled as well.
  SetMapMode(dc_, MM_TEXT);
  EXPECT_EQ(Row(12, 8, 22), "..##########..");
  EXPECT_EQ(Pixel(15, 9), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(15, 14), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(15, 15), RGB(255, 255, 255));
}

TEST_F(GdiDrawingTest, GradientFillRunsFromColourToColour) {
  // The vertex channels are 16 bits wide with the colour in the high byte, so 0xFF00 stands for
  // 255. The mesh names the two vertices by index: upper left first, then lower right.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {16, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT mesh{0, 1};
  EXPECT_TRUE(GradientFill(dc_, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 0));
  EXPECT_LT(GetRValue(Pixel(4, 1)), GetRValue(Pixel(12, 1)));
  EXPECT_EQ(Pixel(16, 1), RGB(255, 255, 255));  // right edge excluded
}

}  // namespace
