// Invalidation, WM_PAINT, BeginPaint/EndPaint and the caret.
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using Paint = UserTest;

// Drives invalidation, painting, scrolling and the caret on windows of the recording class, then
// checks the message log and the state read back. Each test pumps once after creating its windows,
// and those that count paints also clear the log, so that paints caused by creation are not
// mistaken for the ones under test. A paint then arrives when QdTestPump runs the message loop, or
// at once from UpdateWindow. Tests that look inside a paint install a WM_PAINT handler which
// writes to their locals by reference.
TEST_F(Paint, InvalidationMakesOneWmPaintWithTheRectangle) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  QdTestPump();
  ClearLog();
  PAINTSTRUCT seen{};
  Rec().handlers[WM_PAINT] = [&](HWND hwnd, UINT, WPARAM, LPARAM) {
    BeginPaint(hwnd, &seen);
    EndPaint(hwnd, &seen);
    return 0;
  };
  // The two rectangles do not touch, so rcPaint must be the box around both: left is min(10, 50) =
  // 10, top min(10, 5) = 5, right max(20, 60) = 60 and bottom max(20, 15) = 20.
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(top, &a, TRUE);
  // FALSE here must not cancel the erase requested by the first call, which is why fErase is still
  // expected below.
  InvalidateRect(top, &b, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(Rec().Of(WM_PAINT).size(), 0u) << "painting waits for the message loop";
  QdTestPump();
  EXPECT_EQ(Rec().Of(WM_PAINT).size(), 1u);
  EXPECT_EQ(seen.rcPaint.left, 10);
  EXPECT_EQ(seen.rcPaint.top, 5);
  EXPECT_EQ(seen.rcPaint.right, 60);
  EXPECT_EQ(seen.rcPaint.bottom, 20);
  EXPECT_TRUE(seen.fErase) << "no background brush: the window must erase";
  // The log notes a message before its handler runs, so the erase that BeginPaint sends from
  // inside the handler comes second.
  EXPECT_EQ(Rec().MessagesOf(top, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(Paint, ValidateAndHiddenWindowsNeedNoPaint) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND hidden = Child(top, 1, 0, 0, 50, 50, WS_CHILD);
  QdTestPump();
  ClearLog();
  InvalidateRect(top, nullptr, TRUE);
  ValidateRect(top, nullptr);
  // The style given to this child lacks WS_VISIBLE, so its update area must not lead to a paint.
  InvalidateRect(hidden, nullptr, TRUE);
  QdTestPump();
  EXPECT_TRUE(Rec().Of(WM_PAINT).empty());
}

TEST_F(Paint, UpdateWindowPaintsParentsBeforeChildren) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 1, 10, 10, 50, 50);
  QdTestPump();
  ClearLog();
  InvalidateRect(top, nullptr, FALSE);  // no WS_CLIPCHILDREN: the child is invalid too
  UpdateWindow(top);
  auto paints = Rec().Of(WM_PAINT);
  // An assertion, not an expectation: with fewer entries the indexing below would read past the
  // end.
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[0].hwnd, top);
  EXPECT_EQ(paints[1].hwnd, child);
  UpdateWindow(top);
  EXPECT_EQ(Rec().Of(WM_PAINT).size(), 2u) << "nothing left to paint";
}

// A parent of many children learns from the few waiting windows whether any lies below it;
// the waiting ones must still be found wherever they are (a grandchild, a window that changed
// parent) and a destroyed one must be forgotten.
TEST_F(Paint, UpdateWindowFindsTheFewWaitingWindowsBelowIt) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND other = TopLevel(500, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  std::vector<HWND> children;
  // Ten columns by four rows, 30 pixels apart and 20 wide, so no two children overlap. Child 37,
  // for example, lies at 210, 90.
  for (int i = 0; i < 40; ++i) children.push_back(Child(top, 100 + i, (i % 10) * 30, (i / 10) * 30, 20, 20));
  HWND grandchild = Child(children[7], 1, 2, 2, 10, 10);
  HWND elsewhere = Child(other, 2, 0, 0, 50, 50);
  QdTestPump();
  ClearLog();
  InvalidateRect(other, nullptr, FALSE);  // waits all along, outside top
  InvalidateRect(grandchild, nullptr, FALSE);
  UpdateWindow(top);
  auto paints = Rec().Of(WM_PAINT);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].hwnd, grandchild);

  ClearLog();
  UpdateWindow(top);
  EXPECT_TRUE(Rec().Of(WM_PAINT).empty()) << "only the window elsewhere waits";

  InvalidateRect(children[3], nullptr, FALSE);
  DestroyWindow(children[3]);
  // Invalidated before the move, so the waiting paint has to follow the window to its new parent.
  InvalidateRect(elsewhere, nullptr, FALSE);
  SetParent(elsewhere, top);
  UpdateWindow(top);
  paints = Rec().Of(WM_PAINT);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].hwnd, elsewhere) << "a child that came from another parent is painted with its new one";
  // UpdateWindow(top) left the other top-level window alone; the pump now paints it. The log was
  // not cleared, so it becomes the second entry.
  QdTestPump();
  paints = Rec().Of(WM_PAINT);
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[1].hwnd, other);
}

TEST_F(Paint, ShowingAWindowInvalidatesIt) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP);
  QdTestPump();
  ClearLog();
  // Nothing in the test invalidates the window, so the paint can come only from showing it.
  ShowWindow(top, SW_SHOW);
  QdTestPump();
  EXPECT_EQ(Rec().MessagesOf(top, {WM_SHOWWINDOW, WM_PAINT, WM_NCPAINT}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_PAINT, WM_NCPAINT}));
}

TEST_F(Paint, ScrollWindowExMovesTheUpdateArea) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  QdTestPump();
  RECT invalid{0, 100, 400, 120};
  InvalidateRect(top, &invalid, FALSE);
  RECT exposed;
  // Scrolling up by 50 uncovers the band from 250 to 300 and carries the invalid band 100..120 to
  // 50..70. The flags are 0, without SW_INVALIDATE, so the uncovered band is reported but not
  // added to the update area, whose bottom stays at 70.
  EXPECT_EQ(ScrollWindowEx(top, 0, -50, nullptr, nullptr, nullptr, &exposed, 0), 2 /* SIMPLEREGION */);
  EXPECT_EQ(exposed.top, 250);
  EXPECT_EQ(exposed.bottom, 300);
  RECT update;
  GetUpdateRect(top, &update, FALSE);
  EXPECT_EQ(update.top, 50);
  EXPECT_EQ(update.bottom, 70);
  ValidateRect(top, nullptr);
}

TEST_F(Paint, CaretIsCountedAndHiddenDuringPaint) {
  HWND top = TopLevel(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  QdTestPump();
  ASSERT_TRUE(CreateCaret(top, nullptr, 2, 16));
  QD_CARET_STATE caret;
  ASSERT_TRUE(QdTestGetCaret(&caret));
  EXPECT_FALSE(caret.visible);
  EXPECT_TRUE(ShowCaret(top));
  // A new caret starts hidden once. The first show brings the count to 0, two hides raise it to 2,
  // the next show leaves 1 and so still hidden, and the last show reaches 0 again.
  EXPECT_TRUE(HideCaret(top));
  EXPECT_TRUE(HideCaret(top));
  EXPECT_TRUE(ShowCaret(top));
  QdTestGetCaret(&caret);
  EXPECT_FALSE(caret.visible) << "hides are counted";
  EXPECT_TRUE(ShowCaret(top));
  SetCaretPos(5, 7);
  // Starts as true so that the test fails if the handler never runs.
  bool visible_in_paint = true;
  Rec().handlers[WM_PAINT] = [&](HWND hwnd, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    // BeginPaint hides the caret and EndPaint brings it back, so the state has to be read between
    // the two.
    BeginPaint(hwnd, &ps);
    QD_CARET_STATE inside;
    QdTestGetCaret(&inside);
    visible_in_paint = inside.visible;
    EndPaint(hwnd, &ps);
    return 0;
  };
  InvalidateRect(top, nullptr, FALSE);
  QdTestPump();
  EXPECT_FALSE(visible_in_paint);
  QdTestGetCaret(&caret);
  EXPECT_TRUE(caret.visible);
  EXPECT_EQ(caret.x, 5);
  EXPECT_EQ(caret.width, 2);
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  DestroyWindow(top);
  EXPECT_FALSE(QdTestGetCaret(&caret)) << "the caret goes with its window";
}

}  // namespace
}  // namespace qdtest
