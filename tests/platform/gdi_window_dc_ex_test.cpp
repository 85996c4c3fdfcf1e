// GetDCEx clips a window DC as asked (parent clipping, a region to keep or leave out), and
// GetUpdateRgn reads the update area as a region.
#include <gtest/gtest.h>

#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"
#include "user_test_window.h"

namespace {

// Every test starts from a black desktop, so a pixel that reads black afterwards was not painted.
// The base SetUp runs first, then the desktop is cleared.
class GdiWindowDcExTest : public qdtest::UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    QdTestClearDesktop(RGB(0, 0, 0));
  }
  // FillRect does not leave the brush selected in the DC, so it can be deleted straight away.
  static void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(GdiWindowDcExTest, ParentClippingDrawsOverTheWindowsChildren) {
  // WS_CLIPCHILDREN makes an ordinary DC of the parent leave the child out. DCX_PARENTCLIP sets
  // that aside, with or without DCX_CACHE, so in those cases the red fill runs across the child.
  HWND parent = TopLevel(10, 10, 200, 200, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Child(parent, 1, 50, 50, 60, 60);
  struct Case {
    DWORD flags;
    COLORREF over_child;
  };
  for (const Case& c : {Case{0, kBlack}, Case{DCX_CLIPCHILDREN, kBlack}, Case{DCX_PARENTCLIP, kRed},
                        Case{DCX_CACHE | DCX_PARENTCLIP, kRed}}) {
    // Without a fresh black desktop the red left by one case would hide a wrong result in the
    // next.
    QdTestClearDesktop(kBlack);
    HDC dc = c.flags == 0 ? GetDC(parent) : GetDCEx(parent, nullptr, c.flags);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), parent);
    Fill(dc, RECT{0, 0, 200, 200}, kRed);
    EXPECT_EQ(ReleaseDC(parent, dc), 1);
    // Pixel 10,10 of the child is 60,60 of the parent, well inside the filled square, so only
    // clipping can keep it black.
    EXPECT_EQ(QdTestGetPixel(child, 10, 10), c.over_child) << std::hex << c.flags;
    EXPECT_EQ(QdTestGetPixel(parent, 10, 10), kRed) << std::hex << c.flags;
    EXPECT_EQ(QdTestGetPixel(parent, 201, 10), kBlack) << "never beyond the window's area";
  }
}

TEST_F(GdiWindowDcExTest, ParentClippingOfAChildStaysInsideItsParent) {
  HWND parent = TopLevel(10, 10, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND child = Child(parent, 1, 60, 60, 80, 80);  // sticks out of the parent
  // The child covers 60 to 140 in a parent that ends at 100, so only its first 40 pixels each way
  // may be painted. Pixel 5 is parent 65 and gets painted; pixel 50 is parent 110 and does not.
  HDC dc = GetDCEx(child, nullptr, DCX_PARENTCLIP);
  Fill(dc, RECT{0, 0, 80, 80}, kRed);
  ReleaseDC(child, dc);
  EXPECT_EQ(QdTestGetPixel(child, 5, 5), kRed);
  EXPECT_EQ(QdTestGetPixel(child, 50, 50), kBlack) << "outside the parent's client area";
  ShowWindow(child, SW_HIDE);
  QdTestClearDesktop(kBlack);
  dc = GetDCEx(child, nullptr, DCX_PARENTCLIP);
  Fill(dc, RECT{0, 0, 80, 80}, kRed);
  ReleaseDC(child, dc);
  // Read through the parent, 65,65 is the spot that was child pixel 5,5 and turned red while the
  // child was visible.
  EXPECT_EQ(QdTestGetPixel(parent, 65, 65), kBlack) << "a hidden window draws nothing";
}

TEST_F(GdiWindowDcExTest, ARegionIsKeptOrLeftOut) {
  HWND hwnd = TopLevel(100, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  // The region is given in screen coordinates, not client ones, so it has to be shifted by the
  // window's position at 100,100.
  HRGN region = CreateRectRgn(110, 110, 130, 130);  // screen: client 10..30
  struct Case {
    DWORD flags;
    HRGN region;
    COLORREF inside, outside;
  };
  // A null region counts as an empty one: keeping only an empty region paints nothing, and leaving
  // an empty region out paints everything.
  for (const Case& c : {Case{DCX_INTERSECTRGN, region, kRed, kBlack}, Case{DCX_EXCLUDERGN, region, kBlack, kRed},
                        Case{DCX_INTERSECTRGN, nullptr, kBlack, kBlack}, Case{DCX_EXCLUDERGN, nullptr, kRed, kRed}}) {
    QdTestClearDesktop(kBlack);
    HDC dc = GetDCEx(hwnd, c.region, c.flags);
    ASSERT_NE(dc, nullptr);
    Fill(dc, RECT{0, 0, 100, 100}, kRed);
    ReleaseDC(hwnd, dc);
    // Pixel 20,20 lies inside the client square 10 to 30, and 50,50 lies outside it.
    EXPECT_EQ(QdTestGetPixel(hwnd, 20, 20), c.inside) << std::hex << c.flags << " " << (c.region != nullptr);
    EXPECT_EQ(QdTestGetPixel(hwnd, 50, 50), c.outside) << std::hex << c.flags << " " << (c.region != nullptr);
  }
  // The region stays the caller's.
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 110);
  DeleteObject(region);
}

TEST_F(GdiWindowDcExTest, AWholeWindowDcStartsAtTheWindowCorner) {
  HWND hwnd = TopLevel(40, 40, 120, 90, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  RECT window{};
  GetWindowRect(hwnd, &window);
  HDC dc = GetDCEx(hwnd, nullptr, DCX_WINDOW);
  Fill(dc, RECT{0, 0, 3, 3}, kRed);
  ReleaseDC(hwnd, dc);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // Without a frame the window corner and the client corner would coincide, and the test could not
  // tell a window DC from a client DC.
  ASSERT_LT(window.top, origin.y) << "the window has a frame";
  // QdTestGetPixel takes client coordinates, so the window corner is converted by subtracting the
  // client origin. The vertical result is negative here, pointing into the frame. The added 1
  // stays within the 3 by 3 square.
  EXPECT_EQ(QdTestGetPixel(hwnd, window.left + 1 - origin.x, window.top + 1 - origin.y), kRed);
}

TEST_F(GdiWindowDcExTest, TheUpdateRegionFollowsTheUpdateArea) {
  HWND hwnd = TopLevel(20, 20, 100, 100, WS_POPUP | WS_VISIBLE);
  // Pending messages are handled first and the rest of the update area is validated, so the window
  // starts with nothing to repaint.
  QdTestPump();
  ValidateRect(hwnd, nullptr);
  // GetUpdateRgn fills a region that already exists. This one starts out non-empty, so the
  // NULLREGION check below proves that its old contents were replaced.
  HRGN region = CreateRectRgn(1, 2, 3, 4);
  EXPECT_EQ(GetUpdateRgn(hwnd, region, FALSE), NULLREGION);
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
  // The rectangle is in client coordinates and comes back unchanged, without the window's position
  // of 20,20 added.
  const RECT dirty{10, 15, 30, 40};
  InvalidateRect(hwnd, &dirty, FALSE);
  EXPECT_EQ(GetUpdateRgn(hwnd, region, FALSE), SIMPLEREGION);
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 15);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 40);
  RECT rect{};
  EXPECT_TRUE(GetUpdateRect(hwnd, &rect, FALSE)) << "reading it validates nothing";
  // A missing window or a missing region gives ERROR, which is a different answer from NULLREGION
  // for an empty update area.
  EXPECT_EQ(GetUpdateRgn(nullptr, region, FALSE), ERROR);
  EXPECT_EQ(GetUpdateRgn(hwnd, nullptr, FALSE), ERROR);
  DeleteObject(region);
}

}  // namespace
