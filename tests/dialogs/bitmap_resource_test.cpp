// Bitmaps compiled into a module's resources come back as DIB sections, pixel for pixel.
#include <gtest/gtest.h>

#include "qdwin/test.h"
#include "qdwin/windows.h"

namespace {

TEST(BitmapResources, ModuleBitmapsLoadPixelForPixel) {
  HMODULE module = LoadLibraryW(u"qdtest_dialogs.dll");
  ASSERT_NE(module, nullptr);
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(207));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)) << "the top row comes first in the source";
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(128, 128, 128));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(208)), nullptr);
  FreeLibrary(module);
}

// The four frame presets of the table frame page: none, box, all and grid, each 20 x 22; the
// box has black outer lines and grey inner ones, the grid a doubled outer line.
TEST(BitmapResources, TheTableFramePresetsAreInTheComponent) {
  HMODULE module = LoadLibraryW(u"qd34.dll");
  ASSERT_NE(module, nullptr);
  COLORREF outer[4] = {}, inner[4] = {}, doubled[4] = {};
  for (int i = 0; i < 4; ++i) {
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(223 + i));
    ASSERT_NE(bitmap, nullptr) << 223 + i;
    BITMAP info{};
    ASSERT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 22);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    outer[i] = GetPixel(dc, 5, 2);
    inner[i] = GetPixel(dc, 5, 10);
    doubled[i] = GetPixel(dc, 5, 3);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  const COLORREF black = RGB(0, 0, 0), grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
  EXPECT_EQ(outer[0], grey);
  EXPECT_EQ(outer[1], black);
  EXPECT_EQ(inner[1], grey);
  EXPECT_EQ(inner[2], black);
  EXPECT_EQ(doubled[2], white);
  EXPECT_EQ(doubled[3], black);
  FreeLibrary(module);
}

}  // namespace
