// A memory DC over a white bitmap for the GDI tests, and pixel helpers that show an area as
// text rows ('#' black, '.' white, '?' other) so expectations read like the picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"

// Gives each test a fresh white 32 x 24 bitmap selected into a memory DC; a test may call Make
// again for another size, which discards the DC with all state set on it. Pixel, Row and Rows read
// through GetPixel, so they follow the DC's current mapping and clip, and a test that changed
// either has to undo it before it reads device pixels.
class GdiDcTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(32, 24); }
  void TearDown() override { Free(); }

  void Make(int width, int height) {
    Free();
    screen_ = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, width, height);
    ASSERT_NE(dc_, nullptr);
    ASSERT_NE(bitmap_, nullptr);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    // Clear reads the size from these members, so they are set before it is called.
    width_ = width;
    height_ = height;
    Clear(RGB(255, 255, 255));
  }
  void Free() {
    if (dc_) {
      // A bitmap cannot be deleted while it is selected, so the original goes back first. The null
      // dc_ afterwards marks that nothing is held, which lets Make call Free on first use.
      SelectObject(dc_, old_bitmap_);
      DeleteDC(dc_);
      DeleteObject(bitmap_);
      DeleteDC(screen_);
    }
    dc_ = nullptr;
  }
  void Clear(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }
  std::string Row(HDC dc, int y, int from, int to) const {
    std::string out;
    for (int x = from; x < to; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // A pixel GetPixel cannot read gives CLR_INVALID, which shows as '?'.
      out += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
    }
    return out;
  }
  std::string Row(int y, int from, int to) const { return Row(dc_, y, from, to); }
  std::vector<std::string> Rows(int top, int bottom, int from, int to) const {
    std::vector<std::string> out;
    for (int y = top; y < bottom; ++y) out.push_back(Row(y, from, to));
    return out;
  }
  // All pixels of a DC's bitmap, row by row.
  static std::vector<COLORREF> Pixels(HDC dc, int width, int height) {
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }

  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int width_ = 0, height_ = 0;
};
