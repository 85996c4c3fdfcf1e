// Dragging an object past the edge of a scrolling view: from the object's start of tracking to
// its end the editor runs the auto-scroll step (editing timer 5), which follows the pointer a
// host relays in hosted display and the cursor otherwise.
#include <gtest/gtest.h>

#include <string>

#include "objects_fixture.h"
#include "qdwin/test_kernel.h"
#include "qdwin/test_user.h"

namespace objects_test {
namespace {

constexpr UINT kTimerTick = 2144;  // a host that runs the timers relays their ticks
constexpr WPARAM kSelectionScrollTimer = 3;
constexpr WPARAM kObjectScrollTimer = 5;
constexpr UINT kViewWrapAtWindow = 0x0400;  // scrolls vertically
constexpr int kMargin = 11;                 // the auto-scroll's inner area starts this far in

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

class ObjectAutoScroll : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
  }
  void TearDown() override {
    QdTestResetInput();
    ObjectsTest::TearDown();
  }
  // Far more lines than the window shows (in place of what it held), in a view that scrolls
  // vertically or not at all.
  void LongDocument(UINT view_mode) {
    ASSERT_EQ(Send(QDM_SETVIEWMODE, view_mode, 0), 1);
    Select(static_cast<int>(Length()), 0);
    std::u16string lines;
    for (int i = 0; i < 200; ++i) lines += u"line\n";
    Type(lines.c_str());
    Select(0, 0);
    Send(QDM_SETSCROLLPOS, 0, 0);
  }
  void HostedDisplay() {
    ASSERT_EQ(Send(QDM_SETHOSTMODE, 3, 0), 1);
    WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  }
  // A fixed 96 x 48 pixel image, 40 pixels right and 20 down of the editor's origin.
  uint16_t InsertImage() {
    path_ = Wide(WritePng("auto_scroll.png", 96, 48));
    ObjectInsertRequest r = Request(1, 600, 300, 0, 0);
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
  HWND WindowOf(uint16_t id) { return reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id)); }
  // A point of the object window, in the editor's client pixels.
  POINT EditorAt(HWND window, int dx, int dy) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT p{r.left + dx, r.top + dy};
    ScreenToClient(editor_, &p);
    return p;
  }
  LRESULT ScrollY() { return Send(QDM_GETSCROLLPOS, 0); }
  LONG ClientBottom() {
    RECT client{};
    GetClientRect(editor_, &client);
    return client.bottom;
  }
  std::u16string path_;
};

// The relayed pointer below the view scrolls it at each tick by its distance from the inner
// area, and the object lands under the pointer in the scrolled document.
TEST_F(ObjectAutoScroll, AHostedDragBelowTheViewScrollsAtEachTickUntilTheRelease) {
  LongDocument(kViewWrapAtWindow);
  HostedDisplay();
  const uint16_t id = InsertImage();
  ASSERT_NE(id, 0);
  HWND image = WindowOf(id);
  const RECT before = StoredRect(id);
  const POINT press = EditorAt(image, 20, 2);  // the move band
  Send(QDM_HOSTLBUTTONDOWN, MK_LBUTTON, At(press));
  Send(kTimerTick, kObjectScrollTimer, 0);
  EXPECT_EQ(ScrollY(), 0) << "no pointer yet: nothing to follow";
  // 20 pixels beyond the inner area: 300 twips a tick at 96 dpi.
  const POINT below{press.x, ClientBottom() - kMargin + 20};
  Send(QDM_HOSTMOUSEMOVE, MK_LBUTTON, At(below));
  Send(kTimerTick, kObjectScrollTimer, 0);
  EXPECT_EQ(ScrollY(), 300);
  Send(kTimerTick, kObjectScrollTimer, 0);
  EXPECT_EQ(ScrollY(), 600);
  Send(QDM_HOSTLBUTTONUP, 0, At(below));
  Send(kTimerTick, kObjectScrollTimer, 0);
  EXPECT_EQ(ScrollY(), 600) << "the end of tracking stopped the step";
  // The frame stopped at the view's bottom; there it lies 600 twips further into the document.
  const RECT after = StoredRect(id);
  EXPECT_EQ(after.top, (ClientBottom() - 48) * 15 + 600);
  EXPECT_GT(after.top, before.top + 600);
  EXPECT_EQ(after.left, before.left);
}

// Whether tracking starts the step: only when the view scrolls and no other editing timer
// runs (one runs at a time in the process). A second editor's selection drag to its bottom
// edge shows who holds the timer: its auto-scroll starts only when none runs, and the end of
// the object's tracking must leave that other window's timer running.
TEST_F(ObjectAutoScroll, TrackingTakesTheTimerOnlyInAScrollingViewAndWhenNoneRuns) {
  struct Case {
    const char* what;
    UINT view_mode;
    bool other_first;     // the second editor's auto-scroll runs before the press
    bool object_scrolls;  // the object's ticks scroll its editor
  };
  for (const Case& c : {Case{"scrolling view", kViewWrapAtWindow, false, true},
                        Case{"fixed view", 0x0800, false, false},
                        Case{"another editor's timer runs", kViewWrapAtWindow, true, false}}) {
    SCOPED_TRACE(c.what);
    LongDocument(c.view_mode);
    HWND other = Create(nullptr, RECT{10, 320, 410, 420}, 8);
    ASSERT_NE(other, nullptr);
    ShowWindow(other, SW_SHOW);
    ASSERT_EQ(SendMessageW(other, QDM_SETVIEWMODE, kViewWrapAtWindow, 0), 1);
    std::u16string lines;
    for (int i = 0; i < 50; ++i) lines += u"line\n";
    Type(lines.c_str(), other);
    RECT other_client{};
    GetClientRect(other, &other_client);
    const auto other_scroll = [&] { return SendMessageW(other, QDM_GETSCROLLPOS, 0, 0); };
    // The other editor's selection drag reaches 5 pixels from its bottom.
    const auto select_to_the_edge = [&] {
      SendMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
      SendMessageW(other, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, other_client.bottom - 5));
    };
    if (c.other_first) select_to_the_edge();

    const uint16_t id = InsertImage();
    ASSERT_NE(id, 0);
    HWND image = WindowOf(id);
    SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2));
    POINT below{100, ClientBottom() - kMargin + 6};
    ClientToScreen(editor_, &below);
    SetCursorPos(below.x, below.y);
    const LRESULT before = ScrollY();
    Send(kTimerTick, kObjectScrollTimer, 0);
    EXPECT_EQ(ScrollY() - before, c.object_scrolls ? 90 : 0);
    if (!c.other_first) {
      // While the object tracks, the other editor gets the timer only when the object left it.
      select_to_the_edge();
      const LRESULT start = other_scroll();
      SendMessageW(other, kTimerTick, kSelectionScrollTimer, 0);
      EXPECT_EQ(other_scroll() - start, c.object_scrolls ? 0 : 90);
    }
    SendMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(20, 2));
    if (c.other_first) {
      const LRESULT start = other_scroll();
      SendMessageW(other, kTimerTick, kSelectionScrollTimer, 0);
      EXPECT_EQ(other_scroll() - start, 90) << "the object's end of tracking left it running";
    }
    SendMessageW(other, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    DestroyWindow(other);
    Send(QDM_DELETEOBJECT, id);
  }
}

// Outside hosted display the step reads the cursor at each tick of the window's own timer.
TEST_F(ObjectAutoScroll, ADirectDragFollowsTheCursorOnTheWindowsTimer) {
  LongDocument(kViewWrapAtWindow);
  QdTestUseManualClock(TRUE);
  const uint16_t id = InsertImage();
  ASSERT_NE(id, 0);
  HWND image = WindowOf(id);
  SendMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2));
  POINT below{100, ClientBottom() - kMargin + 6};
  ClientToScreen(editor_, &below);
  SetCursorPos(below.x, below.y);
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), 90) << "6 pixels beyond the inner area";
  (void)QdTestAdvanceTime(30);
  EXPECT_EQ(ScrollY(), 180);
  SendMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(20, 2));
  (void)QdTestAdvanceTime(60);
  EXPECT_EQ(ScrollY(), 180) << "stopped with the tracking";
  QdTestUseManualClock(FALSE);
}

}  // namespace
}  // namespace objects_test
