// Geometry: rectangles and coordinates, the non-client area, SetWindowPos and hit finding.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Geometry = UserTest;

// Follows one child through each mapping. Its window starts at 100+10, 50+20 = (110, 70), and the
// one-pixel border puts its client origin at (111, 71) and shrinks the client area to 98x78.
TEST_F(Geometry, ChildCoordinatesAreRelativeToTheParentsClient) {
  HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_VISIBLE);  // no frame: client = window
  HWND child = Child(top, 1, 10, 20, 100, 80, WS_CHILD | WS_VISIBLE | WS_BORDER);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 210);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 98);
  EXPECT_EQ(r.bottom, 78);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 71);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // The return value packs the offset added to each point, x in the low word and y in the high
  // word: (5, 5) becomes (16, 26).
  int packed = MapWindowPoints(child, top, pts, 2);
  EXPECT_EQ(packed, MAKELONG(11, 21));
  EXPECT_EQ(pts[1].x, 16);
  packed = MapWindowPoints(top, child, pts, 1);
  // LOWORD and HIWORD are unsigned, so the negative offsets must be cast to WORD to compare equal:
  // -11 reads as 65525.
  EXPECT_EQ(LOWORD(packed), static_cast<WORD>(-11));
  EXPECT_EQ(HIWORD(packed), static_cast<WORD>(-21));
}

TEST_F(Geometry, NonClientAreaFromStyles) {
  struct Case {
    DWORD style;
    DWORD ex_style;
    RECT insets;  // left, top, right, bottom taken from a 200x100 window
  };
  // The parts add up: a border of 1 and a client edge of 2 give 3, a caption puts 23 on top of its
  // frame (3+23 = 26, 8+23 = 31), and a scroll bar of 17 lies inside the border, giving 18.
  const Case cases[] = {
      {WS_CHILD, 0, {0, 0, 0, 0}},
      {WS_CHILD | WS_BORDER, 0, {1, 1, 1, 1}},
      {WS_CHILD, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
      {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
      {WS_CHILD | WS_DLGFRAME, 0, {3, 3, 3, 3}},
      {WS_CHILD | WS_CAPTION, 0, {3, 26, 3, 3}},
      {WS_CHILD | WS_THICKFRAME | WS_CAPTION, 0, {8, 31, 8, 8}},
      {WS_CHILD | WS_VSCROLL, 0, {0, 0, 17, 0}},
      {WS_CHILD | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, {17, 0, 0, 0}},
      {WS_CHILD | WS_HSCROLL | WS_VSCROLL | WS_BORDER, 0, {1, 1, 18, 18}},
  };
  HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
  for (const Case& c : cases) {
    HWND child = Child(parent, 1, 10, 10, 200, 100, c.style, kPlainClass, c.ex_style);
    ASSERT_TRUE(child);
    RECT window, client;
    GetWindowRect(child, &window);
    GetClientRect(child, &client);
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    EXPECT_EQ(origin.x - window.left, c.insets.left) << std::hex << c.style;
    EXPECT_EQ(origin.y - window.top, c.insets.top) << std::hex << c.style;
    // The client rectangle starts at 0, so its right edge must be shifted by the client origin
    // before it is compared with screen coordinates.
    EXPECT_EQ(window.right - (origin.x + client.right), c.insets.right) << std::hex << c.style;
    EXPECT_EQ(window.bottom - (origin.y + client.bottom), c.insets.bottom) << std::hex << c.style;
    DestroyWindow(child);
  }
  // The same frame in the other direction: a client rectangle grows outwards by the 8, 31, 8, 8 of
  // the sizing frame with caption.
  RECT adjusted{0, 0, 100, 100};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adjusted.left, -8);
  EXPECT_EQ(adjusted.top, -31);
  EXPECT_EQ(adjusted.right, 108);
  EXPECT_EQ(adjusted.bottom, 108);
}

TEST_F(Geometry, HitTestFindsClientScrollBarsAndBorder) {
  HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
  // The window covers x 100 to 299 and y 100 to 199. Inside the border, the vertical bar takes x
  // 282 to 298 and the horizontal bar y 182 to 198. The point (290, 190) lies in the corner where
  // they would meet and belongs to neither.
  HWND child = Child(parent, 1, 100, 100, 200, 100, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
  struct Case {
    int x, y;
    LRESULT hit;
  };
  for (Case c : {Case{150, 150, HTCLIENT}, Case{290, 150, HTVSCROLL}, Case{150, 190, HTHSCROLL},
                 Case{100, 150, HTBORDER}, Case{290, 190, HTNOWHERE}, Case{99, 150, HTNOWHERE}}) {
    EXPECT_EQ(SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(Geometry, SetWindowPosSendsChangingCalcsizeAndChanged) {
  HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
  HWND child = Child(parent, 1, 0, 0, 100, 100);
  ClearLog();
  // WM_WINDOWPOSCHANGING comes before the size is applied, so the requested 120 becomes 150, which
  // WM_SIZE then reports.
  Rec().handlers[WM_WINDOWPOSCHANGING] = [](HWND, UINT, WPARAM, LPARAM lp) {
    reinterpret_cast<WINDOWPOS*>(lp)->cx = 150;  // the handler may change the size
    return 0;
  };
  ASSERT_TRUE(SetWindowPos(child, nullptr, 10, 20, 120, 60, SWP_NOZORDER));
  EXPECT_EQ(Rec().MessagesOf(child, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  EXPECT_EQ(Rec().Of(WM_NCCALCSIZE)[0].wparam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(Rec().Of(WM_SIZE)[0].lparam, MAKELPARAM(150, 60));
  EXPECT_EQ(Rec().Of(WM_MOVE)[0].lparam, MAKELPARAM(10, 20));
  ClearLog();
  // Without this the handler would go on overwriting cx in the calls below.
  Rec().handlers.clear();
  // A pure move keeps the client size, so neither WM_NCCALCSIZE nor WM_SIZE is due.
  SetWindowPos(child, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Rec().MessagesOf(child, {WM_NCCALCSIZE, WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  ClearLog();
  // SWP_FRAMECHANGED forces the frame to be recalculated although position and size stay.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(Rec().MessagesOf(child, {WM_NCCALCSIZE, WM_MOVE, WM_SIZE, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}));
  ClearLog();
  // The child already has exactly this position and size, including the width of 150 from the
  // handler.
  MoveWindow(child, 30, 40, 150, 60, TRUE);  // nothing changes
  EXPECT_TRUE(Rec().Of(WM_WINDOWPOSCHANGED).empty());
}

TEST_F(Geometry, ZOrderAndHitFinding) {
  HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
  HWND first = Child(parent, 1, 0, 0, 100, 100);
  HWND second = Child(parent, 2, 50, 50, 100, 100);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first) << "new children go to the bottom";
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  // Both children cover (60, 60), so the z-order alone decides.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), first);
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), second);
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{10, 10}), first);
  // A point in the parent but on no child gives the parent; x = 900 is outside its width of 800
  // and gives null.
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{700, 500}), parent);
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{900, 500}), nullptr);
  EnableWindow(second, FALSE);
  // The first child is enabled and covers this point too, yet the answer is the parent: a disabled
  // window on top still hides its siblings from the search.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), parent) << "disabled windows are not found";
  ShowWindow(first, SW_HIDE);
  EXPECT_EQ(ChildWindowFromPointEx(parent, POINT{10, 10}, CWP_SKIPINVISIBLE), parent);
  EXPECT_EQ(GetAncestor(second, GA_ROOT), parent);
  EXPECT_EQ(GetAncestor(parent, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(parent, second));
  EXPECT_FALSE(IsChild(second, parent));
}

TEST_F(Geometry, MinMaxInfoLimitsTopLevelSizes) {
  // Must be in place before the window is made, because the limit already applies at creation:
  // 500x500 becomes 300x200.
  Rec().handlers[WM_GETMINMAXINFO] = [](HWND, UINT, WPARAM, LPARAM lp) {
    reinterpret_cast<MINMAXINFO*>(lp)->ptMaxTrackSize = POINT{300, 200};
    return 0;
  };
  HWND top = TopLevel(0, 0, 500, 500, WS_OVERLAPPEDWINDOW);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  // Each axis is limited separately: 1000 is cut to 300, while 100 is below the limit of 200 and
  // stays.
  SetWindowPos(top, nullptr, 0, 0, 1000, 100, SWP_NOZORDER | SWP_NOMOVE);
  GetWindowRect(top, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 100);
}

TEST_F(Geometry, RectangleHelpers) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  RECT overlap{5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&out, &overlap));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.right, 20);
  // The band spans the full width of a, so what remains is still a rectangle, starting at y = 4. A
  // narrower band could not be cut off this way.
  RECT band{0, 0, 10, 4};
  EXPECT_TRUE(SubtractRect(&out, &a, &band));
  EXPECT_EQ(out.top, 4);
  // The right and bottom edges are exclusive, so x = 10 is already outside 0 to 10.
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
}

}  // namespace
}  // namespace qdtest
