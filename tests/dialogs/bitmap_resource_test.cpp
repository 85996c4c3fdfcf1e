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

}  // namespace
