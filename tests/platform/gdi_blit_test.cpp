// Block transfers: BitBlt, StretchBlt, AlphaBlend and the DIB functions.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

class GdiBlitTest : public GdiDcTest {
 protected:
  // A second memory DC with a w x h bitmap painted with a 2x2 checker of colours.
  HDC Source(int w, int h) {
    src_ = CreateCompatibleDC(screen_);
    src_bitmap_ = CreateCompatibleBitmap(screen_, w, h);
    src_old_ = SelectObject(src_, src_bitmap_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(src_, x, y, ((x + y) % 2) ? RGB(200, 0, 0) : RGB(0, 0, 200));
    return src_;
  }
  void TearDown() override {
    if (src_) {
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
  EXPECT_EQ(Pixel(14, 5), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(9, 5), RGB(255, 255, 255));
}

TEST_F(GdiBlitTest, BitBltWithSrcInvertTwiceRestores) {
  HDC src = Source(4, 4);
  const std::vector<COLORREF> before = Pixels(dc_, 8, 8);
  BitBlt(dc_, 2, 2, 4, 4, src, 0, 0, SRCINVERT);
  EXPECT_EQ(Pixel(2, 2), RGB(255, 255, 255 ^ 200));
  BitBlt(dc_, 2, 2, 4, 4, src, 0, 0, SRCINVERT);
  EXPECT_EQ(Pixels(dc_, 8, 8), before);
}

TEST_F(GdiBlitTest, StretchBltDoublesEachPixel) {
  HDC src = Source(2, 2);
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
  EXPECT_NEAR(GetBValue(c), 100, 1);
  EXPECT_EQ(GetRValue(c), 0);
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
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(AlphaBlend(dc_, 0, 0, 2, 1, src, 0, 0, 2, 1, blend));
  EXPECT_EQ(Pixel(0, 0), RGB(255, 255, 255));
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
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, 0, nullptr, &info, DIB_RGB_COLORS), height_);
  EXPECT_EQ(info.bmiHeader.biWidth, width_);
  info.bmiHeader.biHeight = -height_;
  std::vector<uint32_t> pixels(size_t(width_ * height_));
  ASSERT_EQ(GetDIBits(dc_, bitmap_, 0, UINT(height_), pixels.data(), &info, DIB_RGB_COLORS), height_);
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x010203u);
  old_bitmap_ = SelectObject(dc_, bitmap_);
}

}  // namespace
