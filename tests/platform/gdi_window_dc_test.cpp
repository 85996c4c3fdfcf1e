// Window DCs paint the window's part of the desktop, clipped to what the user sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"
#include "user_test_window.h"

namespace {

// The tests paint through a DC and then read the shared desktop back. Clearing it to black after
// the base SetUp makes black mean that nothing was painted there.
class GdiWindowDcTest : public qdtest::UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    QdTestClearDesktop(RGB(0, 0, 0));
  }
  static void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
};

TEST_F(GdiWindowDcTest, ClientDcOriginIsTheClientCorner) {
  HWND hwnd = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  // The right and bottom edges of a rectangle are not painted, so pixel 9,9 is the last red one
  // and 10,10 stays black.
  Fill(dc, RECT{0, 0, 10, 10}, RGB(255, 0, 0));
  EXPECT_EQ(QdTestGetPixel(hwnd, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(QdTestGetPixel(hwnd, 9, 9), RGB(255, 0, 0));
  EXPECT_EQ(QdTestGetPixel(hwnd, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  // After ReleaseDC the handle no longer names an object, so its type reads 0.
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(GdiWindowDcTest, DrawingStaysInsideTheClientArea) {
  HWND hwnd = TopLevel(50, 60, 100, 80, WS_POPUP | WS_VISIBLE);
  HDC dc = GetDC(hwnd);
  // The rectangle reaches past the client area on all four sides, so only clipping limits it. In a
  // 100 by 80 window the last painted pixel is 99,79.
  Fill(dc, RECT{-50, -50, 500, 500}, RGB(0, 255, 0));
  ReleaseDC(hwnd, dc);
  EXPECT_EQ(QdTestGetPixel(hwnd, 99, 79), RGB(0, 255, 0));
  EXPECT_EQ(QdTestGetPixel(hwnd, 100, 40), RGB(0, 0, 0));
  // Coordinates outside the client area still name desktop pixels, here the one just left of the
  // window.
  EXPECT_EQ(QdTestGetPixel(hwnd, -1, 40), RGB(0, 0, 0));
}

TEST_F(GdiWindowDcTest, ChildrenAreClippedByTheirParentAndClipChildren) {
  HWND parent = TopLevel(10, 10, 200, 200, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Child(parent, 1, 150, 150, 100, 100);  // sticks out of the parent
  HDC child_dc = GetDC(child);
  // The child starts at 150 in a parent 200 wide, so just its first 50 pixels each way are
  // visible. Pixel 10 is parent 160 and turns blue; pixel 60 is parent 210 and stays black.
  Fill(child_dc, RECT{0, 0, 100, 100}, RGB(0, 0, 255));
  ReleaseDC(child, child_dc);
  EXPECT_EQ(QdTestGetPixel(child, 10, 10), RGB(0, 0, 255));
  EXPECT_EQ(QdTestGetPixel(child, 60, 60), RGB(0, 0, 0));  // outside the parent
  HDC parent_dc = GetDC(parent);
  // This fill covers the child's visible part as well. The child keeps its blue because the parent
  // was created with WS_CLIPCHILDREN.
  Fill(parent_dc, RECT{0, 0, 200, 200}, RGB(255, 255, 0));
  ReleaseDC(parent, parent_dc);
  EXPECT_EQ(QdTestGetPixel(child, 10, 10), RGB(0, 0, 255));  // the child is left alone
  EXPECT_EQ(QdTestGetPixel(parent, 10, 10), RGB(255, 255, 0));
}

TEST_F(GdiWindowDcTest, AWindowAboveCoversTheOneBelow) {
  HWND below = TopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  // Created later, this window lies on top and covers the lower one from 50,50 on. It paints
  // nothing itself, so the overlap at 70,70 stays black if the lower window's fill is clipped
  // properly.
  HWND above = TopLevel(50, 50, 100, 100, WS_POPUP | WS_VISIBLE);
  HDC dc = GetDC(below);
  Fill(dc, RECT{0, 0, 100, 100}, RGB(255, 0, 255));
  ReleaseDC(below, dc);
  EXPECT_EQ(QdTestGetPixel(below, 10, 10), RGB(255, 0, 255));
  EXPECT_EQ(QdTestGetPixel(below, 70, 70), RGB(0, 0, 0));
  (void)above;
}

TEST_F(GdiWindowDcTest, BeginPaintDcIsClippedToThePaintRectangle) {
  HWND hwnd = TopLevel(20, 20, 100, 100, WS_POPUP | WS_VISIBLE);
  // Clears whatever paint was pending from creation, so the paint rectangle below comes from the
  // InvalidateRect call alone.
  QdTestPump();
  ValidateRect(hwnd, nullptr);
  const RECT dirty{10, 10, 20, 20};
  InvalidateRect(hwnd, &dirty, FALSE);
  PAINTSTRUCT ps{};
  // The fill asks for the whole client area, but the DC lets through only 10 to 19 each way: 15,15
  // turns green and 25,25 does not. EndPaint gives the DC back, so there is no ReleaseDC here.
  HDC dc = BeginPaint(hwnd, &ps);
  ASSERT_NE(dc, nullptr);
  Fill(dc, RECT{0, 0, 100, 100}, RGB(0, 200, 0));
  EndPaint(hwnd, &ps);
  EXPECT_EQ(QdTestGetPixel(hwnd, 15, 15), RGB(0, 200, 0));
  EXPECT_EQ(QdTestGetPixel(hwnd, 25, 25), RGB(0, 0, 0));
}

TEST_F(GdiWindowDcTest, WindowsSaveAsPng) {
  HWND hwnd = TopLevel(0, 0, 64, 48, WS_POPUP | WS_VISIBLE);
  HDC dc = GetDC(hwnd);
  Fill(dc, RECT{0, 0, 64, 48}, RGB(10, 20, 30));
  ReleaseDC(hwnd, dc);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The process id in the file names keeps test runs going on at the same time from overwriting
  // each other's pictures.
  const std::string process = std::to_string(getpid());
  const std::filesystem::path path = folder / ("qdwin_window_dc_test_" + process + ".png");
  EXPECT_TRUE(QdTestSaveWindowPng(hwnd, path.c_str()));
  // Only a non-empty file is asked for; the picture's contents are not compared.
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
  const std::filesystem::path desktop = folder / ("qdwin_desktop_test_" + process + ".png");
  EXPECT_TRUE(QdTestSaveDesktopPng(desktop.c_str()));
  std::filesystem::remove(desktop);
}

}  // namespace
