// Window helpers: point mapping, the resolution fallbacks and the right-to-left styles.
#include <gtest/gtest.h>

#include "core/window_helpers.h"
#include "qdwin/windows.h"

namespace {

// Leaves every message to the default procedure, so the styles and positions the tests read are
// not altered by the window class.
LRESULT PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// Gives each test a popup at screen position (100, 50) and a child at (30, 20) inside it. Neither
// has a border or caption, so their client areas start at their window corners.
class WindowHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = PlainProc;
    window_class.lpszClassName = u"UtilitiesTestWindow";
    RegisterClassExW(&window_class);
    parent_ = CreateWindowExW(0, u"UtilitiesTestWindow", u"", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    child_ = CreateWindowExW(0, u"UtilitiesTestWindow", u"", WS_CHILD, 30, 20, 100, 100, parent_, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
  }
  void TearDown() override {
    // Destroying the parent also destroys the child. It has to come first, because a class cannot
    // be unregistered while a window of it exists.
    if (parent_) DestroyWindow(parent_);
    UnregisterClassW(u"UtilitiesTestWindow", nullptr);
  }
  HWND parent_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(WindowHelpers, MapPointsThroughTheScreen) {
  // The child's origin is (30, 20) in the parent, so (5, 7) becomes (35, 27).
  POINT points[2] = {{0, 0}, {5, 7}};
  EXPECT_NE(qd::MapPointsBetweenWindows(child_, parent_, points, 2), 0);
  EXPECT_EQ(points[0].x, 30);
  EXPECT_EQ(points[0].y, 20);
  EXPECT_EQ(points[1].x, 35);
  EXPECT_EQ(points[1].y, 27);
  EXPECT_EQ(qd::MapPointsBetweenWindows(child_, parent_, points, 0), 0) << "no points";
}

TEST_F(WindowHelpers, ResolutionWrappersFallBackToTheClassicFunctions) {
  EXPECT_EQ(qd::GetWindowDpi(parent_), 0u) << "this system has no GetDpiForWindow";
  // The classic functions take no resolution, so 0, 96 and 144 must all give the same results.
  for (UINT dpi : {0u, 96u, 144u}) {
    EXPECT_EQ(qd::GetSystemMetricDpiAware(SM_CXVSCROLL, dpi), GetSystemMetrics(SM_CXVSCROLL));
    RECT expected = {0, 0, 100, 50};
    // Copied before the classic call changes expected, so both calls start from the same 100 by 50
    // rectangle.
    RECT rect = expected;
    ASSERT_TRUE(AdjustWindowRectEx(&expected, WS_CAPTION, FALSE, 0));
    EXPECT_TRUE(qd::AdjustWindowRectDpiAware(&rect, WS_CAPTION, FALSE, 0, dpi));
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.bottom, expected.bottom);
    UINT lines = 0;
    EXPECT_TRUE(qd::SystemParametersInfoDpiAware(SPI_GETWHEELSCROLLLINES, 0, &lines, 0, dpi));
    EXPECT_EQ(lines, 3u);
  }
}

TEST_F(WindowHelpers, RightToLeftStyles) {
  // The topmost bit has nothing to do with reading direction and must be missing from the result.
  SetWindowLongW(parent_, GWL_EXSTYLE, WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_TOPMOST);
  EXPECT_EQ(qd::GetRtlExStyleBits(parent_), static_cast<DWORD>(WS_EX_RTLREADING | WS_EX_RIGHT));

  // The left scroll bar bit must be gone afterwards: mirroring puts the layout bit in its place.
  SetWindowLongW(child_, GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR);
  qd::MirrorWindowLikeOwner(child_, parent_);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child_, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_LAYOUTRTL));

  SetWindowLongW(parent_, GWL_EXSTYLE, 0);
  SetWindowLongW(child_, GWL_EXSTYLE, WS_EX_RIGHT);
  qd::MirrorWindowLikeOwner(child_, parent_);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child_, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_RIGHT))
      << "a left-to-right owner changes nothing";

  SetWindowLongW(child_, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
  qd::ConvertRtlLayoutToRtlReading(child_);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child_, GWL_EXSTYLE)), qd::kRtlExStyleBits);
  // The layout bit is already gone, so a repeated conversion must leave the styles alone.
  qd::ConvertRtlLayoutToRtlReading(child_);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child_, GWL_EXSTYLE)), qd::kRtlExStyleBits);
}

}  // namespace
