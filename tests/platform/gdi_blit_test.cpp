// Block transfers: BitBlt, StretchBlt, AlphaBlend and the DIB functions.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

// Destination checks go through dc_ and its bitmap from the base fixture. Source adds a second DC
// and is to be called once in a test, because TearDown frees only the handles stored last.
class GdiBlitTest : public GdiDcTest {
 protected:
  // A second memory DC with a w x h bitmap painted with a 2x2 checker of colours.
  HDC Source(int w, int h) {
    src_ = CreateCompatibleDC(screen_);
    // Made compatible with the screen and not with src_: a new memory DC holds a monochrome
    // bitmap, and a bitmap made to match it would be monochrome too.
    src_bitmap_ = CreateCompatibleBitmap(screen_, w, h);
    src_old_ = SelectObject(src_, src_bitmap_);
    // Where x + y is even the pixel is blue, otherwise red; (0,0) is blue and (1,0) red.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(src_, x, y, ((x + y) % 2) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    return src_;
  }
  void TearDown() override {
    if (src_) {
      // The bitmap has to leave the DC before it can be deleted. Tests that never called Source
      // have a null src_ and skip this.
      SelectObject(src_, src_old_);
      DeleteDC(src_);
      DeleteObject(src_bitmap_);
    }
    GdiDcTest::TearDown();
  }
  HDC src_ = nullptr;
  HBITMAP src_bitmap_ = nullptr;
  HGDIOBJ src_old_ = nullptr;
};

TEST_F(GdiBlitTest, BitBltCopiesExactly) {
  HDC src = Source(4, 4);
  EXPECT_TRUE(BitBlt(dc_, 10, 5, 4, 4, src, 0, 0, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(10 + x, 5 + y), GetPixel(src, x, y));
  // The copy covers columns 10 to 13, so 14 and 9 are the nearest ones that must stay white.
  EXPECT_EQ(Pixel(14, 5), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(9, 5), RGB(255, 255, 255));
}

// A DIB section whose pixels carry every kind of alpha byte: a 1:1 copy takes their colour
// bits alone, however the source was written.
TEST_F(GdiBlitTest, BitBltFromDibSectionTakesColourBitsWhateverTheAlpha) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // Read as alpha, red, green, blue: the first is red FF, green 80, blue 40 with alpha 0. A copy
  // that blended would lose it, while a plain one keeps it in full.
  const uint32_t pixels[4] = {0x00FF8040u, 0x80102030u, 0xFF0000FFu, 0x01FFFFFFu};
  std::memcpy(bits, pixels, sizeof(pixels));
  HDC src = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(src, dib);
  EXPECT_TRUE(BitBlt(dc_, 3, 2, 4, 1, src, 0, 0, SRCCOPY));
  EXPECT_EQ(Pixel(3, 2), RGB(0xFF, 0x80, 0x40));
  EXPECT_EQ(Pixel(4, 2), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(Pixel(5, 2), RGB(0, 0, 0xFF));
  EXPECT_EQ(Pixel(6, 2), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(Pixel(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(7, 2), RGB(255, 255, 255));
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(dib);
}

// 1:1 copies that meet the edge of the source, a clip, a mapped destination or their own DC:
// every pixel where the copy lands, and none elsewhere.
TEST_F(GdiBlitTest, BitBltCopiesOneToOneAtEdgesClipsAndOverlaps) {
  struct Case {
    const char* name;
    int src_x, src_y;              // the source rectangle's corner (4x4)
    bool clipped;                  // columns 12.. of the destination excluded
    bool own_dc;                   // the source is the destination DC itself
    POINT viewport;                // the destination's viewport origin
  };
  // Every case is checked against a full picture of the destination worked out beforehand, so a
  // missing pixel and a stray one both fail.
  const Case cases[] = {
      {"inside", 0, 0, false, false, {0, 0}},
      {"past the right and bottom edge", 2, 2, false, false, {0, 0}},
      {"before the left and top edge", -1, -2, false, false, {0, 0}},
      {"clipped destination", 0, 0, true, false, {0, 0}},
      {"moved viewport", 0, 0, false, false, {3, 1}},
      {"overlapping copy in one DC", 0, 0, false, true, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear(RGB(255, 255, 255));
    // The checker is made on first need and reused by later cases, since another call to Source
    // would overwrite handles still in use.
    HDC src = c.own_dc ? dc_ : (src_ ? src_ : Source(4, 4));
    if (c.own_dc) {
      // Every pixel gets its own colour, so the overlap shows a wrong copying order. Going top
      // down in place, (2,1) would first receive the colour of (0,0), and (4,2), which copies
      // (2,1), would then end as RGB(0, 0, 7) instead of RGB(80, 40, 7).
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(dc_, x, y, RGB(x * 40, y * 40, 7));
    }
    // Taken before the copy, so pixels it should not touch are expected to keep their present
    // colour.
    std::vector<COLORREF> expected = Pixels(dc_, width_, height_);
    const int dx = c.own_dc ? 2 : 10, dy = c.own_dc ? 1 : 5;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Device coordinates: with the viewport at (3,1), the corner given as (10,5) lands on
        // (13,6).
        const int tx = dx + x + c.viewport.x, ty = dy + y + c.viewport.y;
        if (c.clipped && tx >= 12) continue;
        // From (2,2) only a 2 x 2 part of the source exists, leaving 12 of the 16 pixels black;
        // from (-1,-2) it is 3 x 2, leaving 10.
        const int sx = c.src_x + x, sy = c.src_y + y;
        COLORREF colour = RGB(0, 0, 0);  // outside the source is black
        if (c.own_dc) {
          colour = RGB(sx * 40, sy * 40, 7);
        } else if (sx >= 0 && sy >= 0 && sx < 4 && sy < 4) {
          colour = ((sx + sy) % 2) ? RGB(200, 0, 0) : RGB(0, 0, 200);
        }
        expected[size_t(ty * width_ + tx)] = colour;
      }
    }
    const int saved = SaveDC(dc_);
    // Excluded before the viewport moves, because the rectangle is given in logical coordinates
    // and column 12 is meant as a device column.
    if (c.clipped) ExcludeClipRect(dc_, 12, 0, width_, height_);
    SetViewportOrgEx(dc_, c.viewport.x, c.viewport.y, nullptr);
    EXPECT_TRUE(BitBlt(dc_, dx, dy, 4, 4, src, c.src_x, c.src_y, SRCCOPY));
    // Takes back the clip and the viewport together, so the reading below and the next case start
    // from an unmoved origin.
    RestoreDC(dc_, saved);
    EXPECT_EQ(Pixels(dc_, width_, height_), expected);
  }
}

// SRCINVERT combines by exclusive or: the blue of 200 over white gives 255 ^ 200 = 55, and the
// same source once more gives 255 again.
TEST_F(GdiBlitTest, BitBltWithSrcInvertTwiceRestores) {
  HDC src = Source(4, 4);
  // The area is larger than the copy at (2,2) to (5,5), so its surroundings are compared too.
  const std::vector<COLORREF> before = Pixels(dc_, 8, 8);
  BitBlt(dc_, 2, 2, 4, 4, src, 0, 0, SRCINVERT);
  EXPECT_EQ(Pixel(2, 2), RGB(255, 255, 255 ^ 200));
  BitBlt(dc_, 2, 2, 4, 4, src, 0, 0, SRCINVERT);
  EXPECT_EQ(Pixels(dc_, 8, 8), before);
}

TEST_F(GdiBlitTest, StretchBltDoublesEachPixel) {
  HDC src = Source(2, 2);
  // This mode takes whole source pixels without averaging, so columns 0 and 1 both show source
  // column 0, and 2 and 3 show column 1.
  SetStretchBltMode(dc_, COLORONCOLOR);
  EXPECT_TRUE(StretchBlt(dc_, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), GetPixel(src, x / 2, y / 2)) << x << "," << y;
}

TEST_F(GdiBlitTest, AlphaBlendWithConstantAlphaMixes) {
  HDC src = Source(2, 2);
  Clear(RGB(0, 0, 0));
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(AlphaBlend(dc_, 0, 0, 2, 2, src, 0, 0, 2, 2, blend));
  const COLORREF c = Pixel(0, 0);  // blue 200 at half strength over black
  // 200 * 128 / 255 is about 100.4; the tolerance allows for either rounding.
  EXPECT_NEAR(GetBValue(c), 100, 1);
  EXPECT_EQ(GetRValue(c), 0);
  // From (1,1) a 2 x 2 rectangle runs past the 2 x 2 bitmap. AlphaBlend refuses that, where BitBlt
  // fills with black.
  BLENDFUNCTION outside{AC_SRC_OVER, 0, 255, 0};
  EXPECT_FALSE(AlphaBlend(dc_, 0, 0, 2, 2, src, 1, 1, 2, 2, outside));
}

TEST_F(GdiBlitTest, AlphaBlendUsesPremultipliedSourceAlpha) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  const uint32_t pixels[2] = {0x00000000u, 0x80800000u};  // transparent; half-alpha red 128
  std::memcpy(bits, pixels, sizeof pixels);
  HDC src = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(src, dib);
  // The constant alpha of 255 leaves the strength to each pixel's own alpha.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(AlphaBlend(dc_, 0, 0, 2, 1, src, 0, 0, 2, 1, blend));
  EXPECT_EQ(Pixel(0, 0), RGB(255, 255, 255));
  // Colours are already multiplied by alpha, so red is 128 plus the 127 left of white, 255.
  // Multiplying again would give about 191.
  EXPECT_NEAR(GetRValue(Pixel(1, 0)), 255, 1);
  EXPECT_NEAR(GetGValue(Pixel(1, 0)), 127, 1);
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(dib);
}

TEST_F(GdiBlitTest, MonochromeSourceTakesTheDestinationColours) {
  const BYTE rows[2][2] = {{0x80, 0}, {0x40, 0}};  // WORD-aligned rows: 1 0 / 0 1
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HDC src = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(src, mono);
  // The colours are set on the destination DC, since that is where a monochrome source's bits are
  // turned into colours.
  SetTextColor(dc_, RGB(10, 20, 30));
  SetBkColor(dc_, RGB(200, 210, 220));
  BitBlt(dc_, 0, 0, 2, 2, src, 0, 0, SRCCOPY);
  EXPECT_EQ(Pixel(0, 0), RGB(200, 210, 220));  // 1 bits take the background
  EXPECT_EQ(Pixel(1, 0), RGB(10, 20, 30));
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(mono);
}

TEST_F(GdiBlitTest, StretchDibitsReadsBottomUpRows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // Each row has three bytes in the order blue, green, red, plus one of padding to reach a
  // multiple of four.
  const BYTE bits[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // bottom row red, top row blue
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 1, 2, 0, 0, 1, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(0, 1), RGB(255, 0, 0));
}

TEST_F(GdiBlitTest, GetDiBitsReadsTheBitmap) {
  SetPixel(dc_, 0, 0, RGB(1, 2, 3));
  SelectObject(dc_, old_bitmap_);  // GetDIBits wants the bitmap out of any DC, as on Windows
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and a bit count of 0 the call only fills in the header, which the second call
  // then uses.
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, 0, nullptr, &info, DIB_RGB_COLORS), height_);
  EXPECT_EQ(info.bmiHeader.biWidth, width_);
  // The header came back with a positive height, meaning bottom-up. Negating it asks for the top
  // row first, so pixels[0] is the pixel at (0,0).
  info.bmiHeader.biHeight = -height_;
  std::vector<uint32_t> pixels(size_t(width_ * height_));
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, UINT(height_), pixels.data(), &info, DIB_RGB_COLORS), height_);
  // The mask drops the top byte, which holds no colour.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x010203u);
  // Puts the bitmap back and stores the former one again, the state the base fixture had set up.
  old_bitmap_ = SelectObject(dc_, bitmap_);
}

}  // namespace
