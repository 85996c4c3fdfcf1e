// Window scroll bars: clamping, and showing or hiding a bar changes the client area.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using ScrollBars = UserTest;

// Sets scroll ranges on real windows and checks both the values read back and the client
// rectangle, which shrinks or grows as a bar comes or goes. Steps within a test build on each
// other: the last row of the clamping table leaves the position that SetScrollPos then returns,
// and the log is cleared before each change whose WM_SIZE messages are counted.
TEST_F(ScrollBars, PositionsAreClampedAsOnWindows) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  struct Case {
    int min, max;
    UINT page;
    int pos;
    UINT want_page;
    int want_pos;
  };
  // The highest position is max - (page - 1), or max when the page is 0. For 0..100 with page 10
  // that is 91, so 95 becomes 91. The page is itself limited to the number of values: 10..20 holds
  // 11, so page 50 becomes 11 and the only position left is 10. For -50..50 with page 20 the limit
  // is 50 - 19 = 31.
  const Case cases[] = {
      {0, 100, 10, 95, 10, 91},   {0, 100, 0, 150, 0, 100}, {0, 100, 0, -5, 0, 0},
      {10, 20, 50, 15, 11, 10},   {0, 100, 1, 100, 1, 100}, {-50, 50, 20, 40, 20, 31},
  };
  for (const Case& c : cases) {
    SCROLLINFO info{sizeof info, SIF_ALL, c.min, c.max, c.page, c.pos, c.pos};
    int answer = SetScrollInfo(top, SB_VERT, &info, TRUE);
    SCROLLINFO read{sizeof read, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(top, SB_VERT, &read));
    EXPECT_EQ(read.nPage, c.want_page) << c.min << ".." << c.max;
    EXPECT_EQ(read.nPos, c.want_pos) << c.min << ".." << c.max;
    // The track position must equal the clamped position, not the raw one passed in: 91 in the
    // first row, not 95.
    EXPECT_EQ(read.nTrackPos, c.want_pos) << c.min << ".." << c.max;
    EXPECT_EQ(answer, c.want_pos);
  }
  EXPECT_EQ(SetScrollPos(top, SB_VERT, 5, TRUE), 31);
  EXPECT_EQ(GetScrollPos(top, SB_VERT), 5);
}

TEST_F(ScrollBars, AnEmptyRangeHidesTheBarAndWidensTheClient) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  RECT client;
  GetClientRect(top, &client);
  // Each bar takes 17 pixels: 400 - 17 = 383 across and 300 - 17 = 283 down.
  EXPECT_EQ(client.right, 383);
  EXPECT_EQ(client.bottom, 283);
  ClearLog();
  SCROLLINFO reset{sizeof reset, SIF_ALL, 0, 0, 0, 0, 0};
  SetScrollInfo(top, SB_VERT, &reset, TRUE);
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_FALSE(GetWindowLongW(top, GWL_STYLE) & WS_VSCROLL);
  auto sizes = Rec().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // Only the vertical bar went, so the width is full again while the height still leaves room for
  // the horizontal bar.
  EXPECT_EQ(sizes[0].lparam, MAKELPARAM(400, 283));
  ClearLog();
  SCROLLINFO range{sizeof range, SIF_RANGE | SIF_PAGE, 0, 999, 100, 0, 0};
  SetScrollInfo(top, SB_VERT, &range, TRUE);
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 383) << "a scrollable range shows the bar again";
  EXPECT_EQ(Rec().Of(WM_SIZE).size(), 1u);
  SCROLLINFO keep{sizeof keep, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  SetScrollInfo(top, SB_VERT, &keep, TRUE);
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 383) << "SIF_DISABLENOSCROLL keeps the bar";
  ShowScrollBar(top, SB_BOTH, FALSE);
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
}

TEST_F(ScrollBars, WindowsWithoutBarsHaveNoScrollInfo) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  SCROLLINFO info{sizeof info, SIF_ALL};
  EXPECT_FALSE(GetScrollInfo(top, SB_VERT, &info));
  // The window was created without WS_HSCROLL; setting a range has to add the style bit and, with
  // it, the scroll data read below.
  SetScrollRange(top, SB_HORZ, 0, 50, TRUE);
  EXPECT_TRUE(GetWindowLongW(top, GWL_STYLE) & WS_HSCROLL) << "a range shows the bar, as on Windows";
  int min = -1, max = -1;
  EXPECT_TRUE(GetScrollRange(top, SB_HORZ, &min, &max));
  EXPECT_EQ(max, 50);
}

}  // namespace
}  // namespace qdtest
