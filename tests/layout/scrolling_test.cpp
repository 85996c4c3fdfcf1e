// Scrolling, zoom and view modes through real editor windows: the zoom limits and its
// notice, the snap step, line and page steps, the wheel, the view mode word, the scroll
// bars taking client area, and the caret kept in view.
//
// Windows that scroll by pixels use a resolution of 144 dpi, at which one pixel is exactly
// 10 twips, so step sizes read back unsnapped.
#include <gtest/gtest.h>

#include <string>

#include "core/editor_instance.h"
#include "layout/scrolling.h"
#include "qdwin/test_user.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using TypeProc = int (*)(HWND, const WCHAR*, int);

// Each test drives a real window by messages and reads the outcome back three ways: by query
// messages, from the editor instance itself, and from the host's event log. Positions are in
// twips, window sizes in pixels. A test that counts notices clears the log right before the step
// it measures, because the log also holds what creating and preparing the window sent.
class Scrolling : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    type_ = Export<TypeProc>("QDTestTypeText");
    ASSERT_NE(type_, nullptr);
    ShowWindow(parent_, SW_SHOW);
  }

  // A plain window keeps the default mode 0x0800, which neither scrolls nor zooms by wheel. The
  // check is an EXPECT because gtest's ASSERT macros need a function that returns void.
  HWND Shown(RECT rect = {10, 10, 410, 310}) {
    HWND window = Create(nullptr, rect);
    EXPECT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
  }
  // A window whose client area is exactly w by h pixels at 144 dpi, in the view mode.
  HWND ScrollingWindow(int w, int h, uint32_t mode) {
    HWND window = Shown();
    WithInstance(window, [](qd::CEditorInstance* instance) { instance->resolution_override = 144; });
    EXPECT_EQ(SendMessageW(window, QDM_SETVIEWMODE, mode, 0), 1);
    // The resize comes last: the view mode may add scroll bars, and ResizeClient counts whatever
    // bars the window has at that moment as part of the frame.
    ResizeClient(window, w, h);
    return window;
  }
  static void ResizeClient(HWND window, int w, int h) {
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The frame is the outer size less the client size, and the client rectangle starts at 0, so
    // its right edge is its width. With an outer width of 400 and a client width of 384 the frame
    // is 16, and a client of 300 needs a window of 316.
    SetWindowPos(window, nullptr, 0, 0, w + (outer.right - outer.left) - client.right,
                 h + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so later checks still
  // run on the old text. The same holds for Type.
  static void SetText(HWND window, const std::u16string& text) {
    ASSERT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  }
  // Gives n + 1 lines, since the closing word has no line end: Lines(200) makes 201.
  static std::u16string Lines(int n) {
    std::u16string text;
    for (int i = 0; i < n; ++i) text += u"line\n";
    return text + u"end";
  }
  void Type(HWND window, const std::u16string& text) {
    ASSERT_EQ(type_(window, text.c_str(), static_cast<int>(text.size())), 1);
  }
  // Parameter 0 asks for the vertical position and 1 for the horizontal one. The narrowing keeps
  // the sign, which matters in page view, where horizontal positions can lie below 0.
  static int32_t ScrollY(HWND window) { return static_cast<int32_t>(SendMessageW(window, QDM_GETSCROLLPOS, 0, 0)); }
  static int32_t ScrollX(HWND window) { return static_cast<int32_t>(SendMessageW(window, QDM_GETSCROLLPOS, 1, 0)); }
  static RECT Extent(HWND window) {
    RECT extent{};
    SendMessageW(window, QDM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&extent));
    return extent;
  }
  static int Zoom(HWND window) { return static_cast<int>(SendMessageW(window, QDM_GETZOOM, 0, 0)); }
  // The code travels in the low word and the value in the high word, so a value must fit in 16
  // bits.
  static void VScroll(HWND window, int code, int value = 0) {
    SendMessageW(window, QDM_VSCROLL, MAKEWPARAM(code, value), 0);
  }
  // The wheel distance is signed but travels in an unsigned word: -120 becomes 0xFF88 and is read
  // back as a SHORT. Keys such as MK_CONTROL go in the low word.
  static void Wheel(HWND window, int keys, int delta) {
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
  }
  static int Notices(UINT code) { return Log().Count(WM_NOTIFY, code); }

  TypeProc type_ = nullptr;
};

// A pixel is 144000 / (dpi * zoom) twips. At 96 dpi and zoom 110 that is 13.64, and 11 pixels are
// the first whole number, 150. Zooms 101 and 799 would need 101 and 799 pixels, and 5 is expected
// instead; from zoom 800, and for a dpi of 0, the step is 1.
TEST(ScrollSnapStep, IsTheSmallestPixelCountThatIsWholeTwips) {
  struct Case {
    int dpi, zoom, step;
  } cases[] = {{96, 110, 11}, {96, 100, 1}, {96, 150, 1}, {96, 800, 1}, {96, 799, 5},
               {96, 101, 5},  {144, 110, 11}, {120, 125, 5}, {120, 120, 1}, {0, 200, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(qd::ComputeScrollSnapStep(c.dpi, c.zoom), c.step) << c.dpi << " dpi, zoom " << c.zoom;
  }
}

// The lower limit is 10 in the modes tried, while the upper one is 400 for 0x0800 and 0x0400 and
// 32767 for 0x0003 and 0x0103. An out-of-range request is cut to the limit and still succeeds.
TEST_F(Scrolling, ZoomIsLimitedByTheViewModeAndEachChangeIsNoticedOnce) {
  struct Case {
    uint32_t mode;  // 0: leave the default 0x0800
    int requested;
    int read_back;
  } cases[] = {{0, 5, 10},          {0, 40000, 400},          {0x0400, 40000, 400},
               {0x0003, 40000, 32767}, {0x0103, 40000, 32767}, {0x0103, 5, 10}};
  for (const Case& c : cases) {
    // A new window for each case, so that no case starts at the zoom the one before left behind.
    HWND window = Shown();
    if (c.mode != 0) {
      ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, c.mode, 0), 1);
    }
    Log().events.clear();
    EXPECT_EQ(SendMessageW(window, QDM_SETZOOM, c.requested, 0), 1) << "mode " << c.mode;
    EXPECT_EQ(Zoom(window), c.read_back) << "mode " << c.mode << " zoom " << c.requested;
    EXPECT_EQ(SendMessageW(window, QDM_GETZOOMFACTOR, 0, 0), c.read_back);
    EXPECT_EQ(Notices(QDN_ZOOMCHANGED), 1);
    Log().events.clear();
    // The comparison is made with the limited value: 40000 is cut to 400 again, which equals the
    // current zoom, so the call returns 0 and sends nothing.
    EXPECT_EQ(SendMessageW(window, QDM_SETZOOM, c.requested, 0), 0) << "the same zoom again";
    EXPECT_EQ(Notices(QDN_ZOOMCHANGED), 0);
    DestroyWindow(window);
  }
}

TEST_F(Scrolling, TheSnapStepFollowsTheZoomAndSnapsHorizontalPositions) {
  HWND window = Shown();
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0003, 0), 1);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->scroll_snap_step, 1); });
  SendMessageW(window, QDM_SETZOOM, 110, 0);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->scroll_snap_step, 11); });
  // 11 pixels at 96 dpi and zoom 110 are exactly 150 twips: every position is a multiple.
  SendMessageW(window, QDM_HSCROLL, MAKEWPARAM(qd::kScrollToPosition, 1000), 0);
  // 1000 lies between 6 and 7 steps of 150 twips and is cut down to 6 * 150.
  EXPECT_EQ(ScrollX(window), 900);
  SendMessageW(window, QDM_SETZOOM, 100, 0);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->scroll_snap_step, 1); });
}

TEST_F(Scrolling, APageStepInASmallViewIsHalfTheViewAndStaysInsideTheRange) {
  HWND window = ScrollingWindow(300, 50, 0x0402);  // a 500-twip view
  const RECT extent = Extent(window);
  ASSERT_GE(extent.bottom, 800) << "at least a view and 300 twips";
  VScroll(window, SB_PAGEDOWN);
  // Half of 500. In a large view the step is the view less 300 twips, which would be only 200
  // here.
  EXPECT_EQ(ScrollY(window), 250);
  VScroll(window, SB_LINEDOWN);
  // The empty document is 800 twips high, the view and 300 more, so the last position is 800 - 500
  // = 300. The step of 250 would lead to 500 and is cut there, and the page step after it cannot
  // move the view further.
  EXPECT_EQ(ScrollY(window), 300) << "the line step is half the view too, cut at height - page";
  VScroll(window, SB_PAGEDOWN);
  EXPECT_EQ(ScrollY(window), extent.bottom - 500);
  VScroll(window, SB_TOP);
  EXPECT_EQ(ScrollY(window), 0);
  VScroll(window, SB_PAGEUP);
  EXPECT_EQ(ScrollY(window), 0);
}

TEST_F(Scrolling, ALineDownMovesThreeHundredTwipsAndSendsTheNotice) {
  HWND window = ScrollingWindow(300, 300, 0x0402);  // a 3000-twip view
  SetText(window, Lines(200));
  const RECT extent = Extent(window);
  ASSERT_GT(extent.bottom, 6000);
  Log().events.clear();
  VScroll(window, SB_LINEDOWN);
  EXPECT_EQ(ScrollY(window), 300);
  EXPECT_EQ(Notices(QDN_VSCROLL), 1);
  VScroll(window, SB_PAGEDOWN);
  // From 300 to 3000 is a step of 2700: a page is the view less 300 twips, so a strip of the old
  // view stays visible.
  EXPECT_EQ(ScrollY(window), 3000);
  VScroll(window, SB_BOTTOM);
  EXPECT_EQ(ScrollY(window), extent.bottom - 3000);
  VScroll(window, SB_LINEDOWN);
  EXPECT_EQ(ScrollY(window), extent.bottom - 3000) << "never past height - page";
  const int32_t bottom = ScrollY(window);
  // The value is a distance back from the current position, not a target. From 50000, for example,
  // 1234 back is 48766, which snaps to 48760.
  VScroll(window, qd::kScrollBackBy, 1234);
  EXPECT_EQ(ScrollY(window), (bottom - 1234) / 10 * 10) << "snapped down to whole pixels";
  Log().events.clear();
  VScroll(window, SB_TOP);
  // The view is already at 0, so this step changes nothing and must not add a second notice.
  VScroll(window, SB_LINEUP);
  EXPECT_EQ(ScrollY(window), 0);
  EXPECT_EQ(Notices(QDN_VSCROLL), 1) << "only the move to the top is noticed";
}

TEST_F(Scrolling, TheThumbScrollsToTheBarsTrackPositionAndTracksOnlyWhenAsked) {
  HWND window = ScrollingWindow(300, 300, 0x0402);
  SetText(window, Lines(200));
  // The thumb messages below carry no position in their own parameters; it has to come from the
  // bar's track position, which is why it is planted here.
  SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 4567};
  SetScrollInfo(window, SB_VERT, &track, FALSE);
  VScroll(window, SB_THUMBTRACK);
  EXPECT_EQ(ScrollY(window), 0) << "no tracking without view bit 0x0004";
  VScroll(window, SB_THUMBPOSITION);
  // 4567 is cut down to a whole pixel of 10 twips.
  EXPECT_EQ(ScrollY(window), 4560);
  // The former 0x0402 with the tracking bit 0x0004 added. The next track position differs from the
  // current 4560, so that a move by tracking can be told from no move.
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0406, 0), 1);
  track.nTrackPos = 1000;
  SetScrollInfo(window, SB_VERT, &track, FALSE);
  VScroll(window, SB_THUMBTRACK);
  EXPECT_EQ(ScrollY(window), 1000);
}

TEST_F(Scrolling, AHiddenWindowInHostedDisplayAlsoTellsThePixelsMoved) {
  // Created without Shown, because the window has to stay hidden for this test.
  HWND window = Create(nullptr, {10, 10, 410, 310});
  ASSERT_NE(window, nullptr);
  WithInstance(window, [](qd::CEditorInstance* instance) {
    instance->resolution_override = 144;
    instance->behaviour_options |= 0x200000;
  });
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0402, 0), 1);
  ResizeClient(window, 300, 300);
  SetText(window, Lines(200));
  Log().events.clear();
  VScroll(window, SB_LINEDOWN);
  ASSERT_EQ(ScrollY(window), 300);
  const HostEvent* by = nullptr;
  // Keeps the last matching event. The pointer leads into the log, so nothing may be logged or
  // cleared before it is read.
  for (const HostEvent& e : Log().events) {
    if (e.message == WM_NOTIFY && e.code == QDN_VSCROLLBY) by = &e;
  }
  ASSERT_NE(by, nullptr);
  // 300 twips at 10 twips a pixel; the sign is that of the contents, which move against the scroll
  // position.
  EXPECT_EQ(by->record.parameter, -30) << "the contents moved 30 pixels up";
  EXPECT_EQ(Notices(QDN_VSCROLL), 1);
}

TEST_F(Scrolling, TheWheelScrollsTenTwipsPerUnitAndZoomsWithControl) {
  HWND window = ScrollingWindow(300, 300, 0x0402);
  SetText(window, Lines(200));
  Wheel(window, 0, -120);
  // One notch is 120 units, so it moves 1200 twips; turning the wheel towards the user, a negative
  // distance, scrolls down.
  EXPECT_EQ(ScrollY(window), 1200);
  Wheel(window, 0, 120);
  EXPECT_EQ(ScrollY(window), 0);
  Wheel(window, MK_CONTROL, 120);
  EXPECT_EQ(Zoom(window), 110);
  Wheel(window, MK_CONTROL, -240);
  // Each notch with Control counts for 10 percent: two notches back take 110 to 90.
  EXPECT_EQ(Zoom(window), 90);
}

// 2400 is where half the view equals the 1200 twips of a normal notch; below it a notch would skip
// more than half of what is visible.
TEST_F(Scrolling, InAViewBelow2400TwipsAWheelNotchScrollsHalfTheView) {
  HWND window = ScrollingWindow(300, 100, 0x0402);  // 1000 twips high
  SetText(window, Lines(200));
  Wheel(window, 0, -120);
  EXPECT_EQ(ScrollY(window), 500);
  Wheel(window, 0, -360);
  // Three notches would make 3600 twips at the normal rate, yet the turn adds only 500 to the
  // position.
  EXPECT_EQ(ScrollY(window), 1000) << "half the view per turn, whatever its size";
}

TEST_F(Scrolling, AControlWheelTurnPastTheMaximumZoomDoesNothing) {
  HWND window = Shown();
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0003, 0), 1);
  ASSERT_EQ(SendMessageW(window, QDM_SETZOOM, 32700, 0), 1);
  Wheel(window, MK_CONTROL, 120);  // ten times 10 percent at 500 and above: 32800
  // 32800 is above the limit of 32767, and the turn is dropped whole rather than cut to the limit
  // as QDM_SETZOOM does.
  EXPECT_EQ(Zoom(window), 32700);
  Wheel(window, MK_CONTROL, -120);
  EXPECT_EQ(Zoom(window), 32600);
}

TEST_F(Scrolling, AFixedWindowLeavesTheWheelAlone) {
  HWND window = Shown();
  // The text is far taller than the window, so the view stays at 0 because of the mode and not for
  // want of something to scroll.
  SetText(window, Lines(200));
  Wheel(window, 0, -120);
  Wheel(window, MK_CONTROL, 120);
  EXPECT_EQ(ScrollY(window), 0);
  EXPECT_EQ(Zoom(window), 100);
}

TEST_F(Scrolling, TheViewModeWordReadsBackAndSwitchesTheScrollings) {
  HWND window = Shown();
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWMODE, 0, 0), 0x0800);
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0400, 0x0007), 1);
  // The mode comes back in the low word and the bar and tracking bits in the high word. The 0x0007
  // passed in loses its bit 0x0001 and reads back as 0x6.
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWMODE, 0, 0), 0x0400 | (0x6 << 16)) << "no horizontal bar at the window";
  // The stored word is 0x0400 and 0x0006 together with 0x4000, a bit that the message does not
  // report.
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->view_mode, 0x4406); });
  Log().events.clear();
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0003, 0), 1);
  // 0xC007 holds the 0x0003 of this call, the 0x0004 that the call before had passed, and the bits
  // 0xC000.
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->view_mode, 0xC007); });
  EXPECT_EQ(Notices(QDN_VIEWMODECHANGED), 1);
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0800, 0x2000), 1);
  // Going back to the fixed mode clears the bar, tracking and scrolling bits together.
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->view_mode, 0x0800); });
}

TEST_F(Scrolling, TheViewModeCannotChangeWhileTheControlSizesItself) {
  HWND window = Shown();
  const int32_t limits[4] = {600, 600, 0, 0};
  SendMessageW(window, QDM_SETAUTOSIZE, 0x4, reinterpret_cast<LPARAM>(limits));
  (void)TakeError();
  EXPECT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0400, 0), 0);
  // Earlier errors were taken before the refused call, so this one must come from it. The mode
  // read next shows that the refusal changed nothing.
  EXPECT_EQ(TakeError(), 0x0B012600u);
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWMODE, 0, 0), 0x0800);
}

TEST_F(Scrolling, RetiredMessagesOnlyReportTheirErrors) {
  HWND window = Shown();
  (void)TakeError();
  EXPECT_EQ(SendMessageW(window, 1172, 0, 0), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_REFUSED_1172));
  EXPECT_EQ(SendMessageW(window, 1183, 0, 0), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_REFUSED_1183));
}

TEST_F(Scrolling, SetScrollPosWorksOnlyWithVerticalScrollingAndQueuesTheNotice) {
  HWND fixed = Shown();
  SetText(fixed, Lines(200));
  EXPECT_EQ(SendMessageW(fixed, QDM_SETSCROLLPOS, 0, 900), 0);
  EXPECT_EQ(ScrollY(fixed), 0);
  HWND window = ScrollingWindow(300, 300, 0x0402);
  SetText(window, Lines(200));
  Log().events.clear();
  // Parameter 0 means the vertical direction. The 905 is snapped to 900 like the positions that
  // the scroll codes reach.
  EXPECT_EQ(SendMessageW(window, QDM_SETSCROLLPOS, 0, 905), 1);
  EXPECT_EQ(ScrollY(window), 900);
  EXPECT_EQ(Notices(QDN_VSCROLL), 1);
}

TEST_F(Scrolling, TheVerticalBarTakesClientWidthAndCarriesTheTwipsRange) {
  HWND window = ScrollingWindow(300, 300, 0x0402);
  SetText(window, Lines(200));
  // A scrolling view is always a view and 300 twips taller than itself: the bar shows.
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
  RECT with_bar{};
  GetClientRect(window, &with_bar);
  int32_t height = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { height = instance->document_height; });
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  // The bar works in twips, not pixels: its maximum is the document height and its page the 300
  // pixels of the view, 3000 twips.
  EXPECT_EQ(info.nMax, height);
  EXPECT_EQ(info.nPage, 3000u);
  VScroll(window, SB_PAGEDOWN);
  ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
  EXPECT_EQ(info.nPos, ScrollY(window));
  // 0x4000 turns the vertical bar off, 0x0002 on again, in the same mode.
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0400, 0x4000), 1);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
  RECT without{};
  GetClientRect(window, &without);
  // The bar's width comes back, and the system border that a window with bars wears goes.
  EXPECT_EQ(without.right, with_bar.right + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER));
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0402, 0), 1);
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
  GetClientRect(window, &without);
  EXPECT_EQ(without.right, with_bar.right);
}

TEST_F(Scrolling, WithoutAModeBitLinesWrapAtTheSectionAndTheViewScrollsAcross) {
  HWND window = ScrollingWindow(300, 300, 0x0003);
  int32_t width = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { width = instance->document_width; });
  ASSERT_GT(width, 3000) << "the section's text width, wider than the view";
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL, 0);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(window, SB_HORZ, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, width);
  RECT client{};
  GetClientRect(window, &client);
  const int32_t view = client.right * 10;  // 144 dpi: ten twips a pixel
  EXPECT_EQ(info.nPage, static_cast<UINT>(view));
  SendMessageW(window, QDM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(ScrollX(window), 300);
  SendMessageW(window, QDM_HSCROLL, SB_RIGHT, 0);
  // The last position is the width less the view, snapped down. A width of 9638 and a view of
  // 3000, for example, leave 6638, which becomes 6630.
  EXPECT_EQ(ScrollX(window), (width - view) / 10 * 10);
  SendMessageW(window, QDM_HSCROLL, SB_LINELEFT, 0);
  SendMessageW(window, QDM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(ScrollX(window), 0);
  SendMessageW(window, QDM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(ScrollX(window), 0) << "never below 0 outside page view";
}

TEST_F(Scrolling, TheCaretIsScrolledIntoViewAfterTypingAtTheEnd) {
  HWND window = ScrollingWindow(300, 300, 0x0402);
  SetFocus(window);
  SetText(window, Lines(200));
  const int32_t end[2] = {-1, -1};
  SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  Type(window, u"x");
  SendMessageW(window, QDM_SCROLLCARETINTOVIEW, 1, 0);
  // Queued messages are run before the position is read, so that any scrolling they cause has
  // already happened.
  QdTestPump();
  const int32_t y = ScrollY(window);
  EXPECT_GT(y, 0);
  int32_t caret_y = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { caret_y = instance->caret.y; });
  // The caret's y is counted from the top of the document, so it is in view when it lies between
  // the scroll position and one view height, 3000 twips, below it.
  EXPECT_GE(caret_y, y);
  EXPECT_LT(caret_y, y + 3000);
}

TEST_F(Scrolling, AControlThatCannotScrollOnlyReportsWhereTheCaretIs) {
  HWND window = Shown();
  SetFocus(window);
  WithInstance(window, [](qd::CEditorInstance* instance) {
    qd::CaretPosition caret = instance->caret;
    // Far below the view by design: a window 300 pixels high shows at most 4500 twips at 96 dpi.
    // Placing the caret by hand avoids needing a text that long.
    caret.y = 100000;
    instance->caret = caret;
  });
  Log().events.clear();
  SendMessageW(window, QDM_SCROLLCARETINTOVIEW, 1, 0);
  QdTestPump();
  EXPECT_EQ(Notices(QDN_CARETBELOWVIEW), 1);
  EXPECT_EQ(Notices(QDN_CARETABOVEVIEW), 0);
  EXPECT_EQ(ScrollY(window), 0);
}

TEST_F(Scrolling, APageViewPageNarrowerThanTheViewIsCentredAndDoesNotScroll) {
  HWND window = Shown({0, 0, 1500, 400});
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0103, 0), 1);
  RECT extent{};
  const int32_t x = static_cast<int32_t>(SendMessageW(window, QDM_GETSCROLLPOS, 1, reinterpret_cast<LPARAM>(&extent)));
  // -567 and width + 567, each snapped down to the 15 twips of a pixel at 96 dpi.
  EXPECT_EQ(extent.left, -570);
  int32_t width = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { width = instance->document_width; });
  EXPECT_EQ(extent.right, (width + 567) / 15 * 15);
  EXPECT_LT(x, -567 + 1) << "centred: the desk shows on both sides";
  SendMessageW(window, QDM_HSCROLL, SB_LINERIGHT, 0);
  // The whole page with its desk already fits the view, so there is nowhere to scroll to and no
  // bar is needed either.
  EXPECT_EQ(ScrollX(window), x);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(Scrolling, FittingThePageWidthSetsTheZoomFromTheClientWidth) {
  HWND window = Shown({0, 0, 1000, 400});
  EXPECT_EQ(SendMessageW(window, QDM_SETZOOM, 0, 2 << 16), 0) << "only in page view";
  ASSERT_EQ(SendMessageW(window, QDM_SETVIEWMODE, 0x0103, 0), 1);
  RECT client{};
  GetClientRect(window, &client);
  int32_t page_width = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { page_width = instance->document_width; });
  ASSERT_GT(page_width, 0);
  // Pixels become twips at 96 dpi, and the product with 100 comes before the division so that the
  // percentage is not lost to rounding. With a client of 984 pixels and a page of 11906 twips,
  // 14760 * 100 / 12473 gives 118. The fit leaves 567 twips of room beside the page.
  const int expected = client.right * 1440 / 96 * 100 / (page_width + 567);
  // The zoom itself is 0 and the fit mode, 2 for the page width, stands in the high word of the
  // last parameter.
  EXPECT_EQ(SendMessageW(window, QDM_SETZOOM, 0, 2 << 16), 1);
  EXPECT_EQ(Zoom(window), expected);
  EXPECT_EQ(SendMessageW(window, QDM_SETZOOM, 0, 9 << 16), 0) << "an unknown fit mode";
  // A refused fit leaves the zoom as it was.
  EXPECT_EQ(Zoom(window), expected);
}

}  // namespace
}  // namespace qdtest
