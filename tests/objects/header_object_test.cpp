// Objects of the header being edited in page view: the editor's presses and hit tests reach
// them, and a fixed one cannot be moved away from its page.
#include <gtest/gtest.h>

#include <string>

#include "objects_fixture.h"

namespace objects_test {
namespace {

// The tests place an image in a header in page view, send messages to the editor or the header,
// and check the image's window and stored position. SetUp fixes the page's margins and size, then
// fetches the header window and inserts the image through it, so the id is valid for header_ and
// not for the editor. SetUp does not activate the header; a test that needs it active calls
// Activate first. Mouse points are pixels in the editor's client area, while stored positions are
// twips, 15 to a pixel.
class HeaderObjects : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    Type(u"body text of the page");
    // The left margin of 1134 and the page width of 11906 below are the numbers from which
    // AMovedHeaderObjectStopsAtThePageArea works out its limit.
    RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 16838};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    header_ = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
    ASSERT_NE(header_, nullptr);
    // Kept in a member because the footer test inserts the same file again.
    path_ = Wide(WritePng("header_objects.png", 40, 20));
    // The 40 x 20 picture is stretched to 1500 x 750 twips, which at 15 twips a pixel gives a
    // window of 100 x 50 with room between its handles.
    ObjectInsertRequest r = Request(1, 300, 60, 1500, 750);
    r.data = const_cast<char16_t*>(path_.c_str());
    id_ = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, header_));
    ASSERT_NE(id_, 0);
    image_ = reinterpret_cast<HWND>(SendMessageW(header_, QDM_GETOBJECTWINDOW, id_, 0));
    ASSERT_NE(image_, nullptr);
  }
  // Activating a header answers 2; leaving it with 0, 0 answers 1.
  void Activate() { ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2); }
  // A point of the image window (pixels from its top-left corner) in the editor's client area.
  POINT OverImage(int dx, int dy) {
    // Going through screen coordinates gives the right point whichever window is the image's
    // parent. The result is stale once the image or the editor moves.
    RECT r{};
    GetWindowRect(image_, &r);
    POINT p{r.left + dx, r.top + dy};
    ScreenToClient(editor_, &p);
    return p;
  }
  // The third rectangle is in the same twips that QDM_MOVEOBJECT takes, so the two can be compared
  // directly.
  RECT HeaderRect() {
    RECT rects[3] = {};
    EXPECT_EQ(SendMessageW(header_, QDM_GETOBJECTRECTS, id_, reinterpret_cast<LPARAM>(rects)), 1);
    return rects[2];
  }
  HWND header_ = nullptr;
  HWND image_ = nullptr;
  uint16_t id_ = 0;
  std::u16string path_;
};

TEST_F(HeaderObjects, TheEditorsHitTestAsksTheActiveHeadersObjects) {
  Activate();
  ASSERT_TRUE(IsWindowVisible(image_));
  // With handles of 8 on a 100 x 50 window, (2, 2) and (97, 2) fall in the top corners, (97, 25)
  // in the middle of the right side, since 97 is past 100 - 8 = 92, and (50, 48) in the middle of
  // the bottom. (20, 2) is on the top edge between two handles, which is the band, 11.
  struct Case {
    int dx, dy;
    LRESULT area;
  };
  // 1500 x 750 twips: 100 x 50 pixels, handles of 8.
  for (const Case& c : {Case{2, 2, 9}, Case{20, 2, 11}, Case{97, 25, 7}, Case{50, 48, 8}, Case{97, 2, 10}}) {
    const POINT p = OverImage(c.dx, c.dy);
    EXPECT_EQ(Send(QDM_HITTEST, 1, MAKELPARAM(p.x, p.y)), c.area) << c.dx << "," << c.dy;
  }
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 0, 0), 1);
  const POINT corner = OverImage(2, 2);
  EXPECT_NE(Send(QDM_HITTEST, 1, MAKELPARAM(corner.x, corner.y)), 9) << "an inactive header's objects are not asked";
}

TEST_F(HeaderObjects, APressOverAnObjectOfTheActiveHeaderReachesIt) {
  Activate();
  // The selection is asked of the header, which holds the object, and is 0 beforehand so that the
  // id after the press can only come from the press.
  EXPECT_EQ(SendMessageW(header_, QDM_GETSELECTEDOBJECT, 0, 0), 0);
  const POINT p = OverImage(50, 25);
  EXPECT_EQ(Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y)), 0);
  EXPECT_EQ(SendMessageW(header_, QDM_GETSELECTEDOBJECT, 0, 0), id_) << "selected by its own window";
}

TEST_F(HeaderObjects, ALeftPressOnTheBandStartsTheObjectsOwnTracking) {
  Activate();
  const POINT band = OverImage(20, 2);
  EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(band.x, band.y)), 0);
  EXPECT_EQ(GetCapture(), image_) << "the image tracks the mouse";
  // SendMessageW takes no notice of the mouse capture, so the release is mapped into the image's
  // client area and sent to the image itself.
  POINT release = band;
  MapWindowPoints(editor_, image_, &release, 1);
  SendMessageW(image_, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageW(header_, QDM_GETSELECTEDOBJECT, 0, 0), id_);
}

TEST_F(HeaderObjects, AMovedHeaderObjectStopsAtThePageArea) {
  Activate();
  const RECT before = HeaderRect();
  // Far to the right of the page: its left edge ends on the page's right edge less 150 twips,
  // counted from the left text edge (the page is 11906 wide, the left margin 1134).
  RECT far = before;
  // OffsetRect takes a distance, so subtracting before.left puts the left edge at exactly 40000,
  // the value the last check expects.
  OffsetRect(&far, 40000 - before.left, 0);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&far)), 2);
  const RECT after = HeaderRect();
  // 11906 - 1134 = 10772 is the page's right edge seen from the text edge, so the object stops at
  // 10622 and 150 twips, 10 pixels, of it stay on the page.
  EXPECT_EQ(after.left, 11906 - 1134 - 150);
  EXPECT_EQ(after.top, before.top) << "only the far side is moved back";
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // A move that keeps touching the page is taken as asked.
  RECT near = before;
  // The message takes the whole target rectangle, not a distance, so the result is before.left +
  // 200 although the object now stands at 10622.
  OffsetRect(&near, 200, 0);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&near)), 2);
  EXPECT_EQ(HeaderRect().left, before.left + 200);
  // Without an active header nothing confines it.
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 0, 0), 1);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&far)), 2);
  EXPECT_EQ(HeaderRect().left, 40000);
}

// Where a window stands relative to another, on the screen.
POINT Offset(HWND window, HWND from) {
  // Screen rectangles stay comparable when the two windows have different parents, as they do
  // while an object is being edited.
  RECT a{};
  RECT b{};
  GetWindowRect(window, &a);
  GetWindowRect(from, &b);
  return POINT{a.left - b.left, a.top - b.top};
}

// An object being edited is a child of the editor, so Windows no longer moves it along with the
// header. The test therefore compares its distance from the header before activation, after each
// scroll step and after it is handed back.
TEST_F(HeaderObjects, WhatIsEditedInTheHeaderFollowsItWhenTheViewScrolls) {
  Activate();
  const auto drawing = static_cast<uint16_t>(Insert(QDOBJ_DRAWING, Request(1, 3000, 60, 1500, 600), header_));
  const auto frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 6000, 60, 1500, 600), header_));
  ASSERT_NE(drawing, 0);
  ASSERT_NE(frame, 0);
  struct Case {
    const char* what;
    uint16_t id;
  };
  for (const Case& c : {Case{"activated drawing", drawing}, Case{"active text frame", frame}}) {
    auto window = reinterpret_cast<HWND>(SendMessageW(header_, QDM_GETOBJECTWINDOW, c.id, 0));
    ASSERT_NE(window, nullptr) << c.what;
    const POINT start = Offset(window, header_);
    SetFocus(header_);
    // The two messages carry the id differently: a drawing's goes in wParam with 1 in lParam, a
    // frame's in lParam. Id 0 ends either state.
    if (c.id == drawing) {
      ASSERT_EQ(SendMessageW(header_, QDM_ACTIVATEOBJECT, c.id, 1), 1) << c.what;
    } else {
      ASSERT_EQ(SendMessageW(header_, QDM_ACTIVATETEXTFRAME, 0, c.id), 1) << c.what;
    }
    ASSERT_EQ(GetParent(window), editor_) << c.what << ": edited unclipped by the header";
    EXPECT_EQ(Offset(window, header_).x, start.x) << c.what;
    EXPECT_EQ(Offset(window, header_).y, start.y) << c.what;
    RECT header_before{};
    GetWindowRect(header_, &header_before);
    // Two lines down and one up cover both directions and still leave the header one line higher
    // than before.
    for (const WPARAM step : {SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP}) {
      Send(WM_VSCROLL, step, 0);
      EXPECT_EQ(Offset(window, header_).x, start.x) << c.what;
      EXPECT_EQ(Offset(window, header_).y, start.y) << c.what;
    }
    RECT header_after{};
    GetWindowRect(header_, &header_after);
    EXPECT_LT(header_after.top, header_before.top) << "the view scrolled";
    if (c.id == drawing) {
      EXPECT_EQ(SendMessageW(header_, QDM_ACTIVATEOBJECT, 0, 0), 1);
    } else {
      EXPECT_EQ(SendMessageW(header_, QDM_ACTIVATETEXTFRAME, 0, 0), 1);
    }
    EXPECT_EQ(GetParent(window), header_) << c.what;
    EXPECT_EQ(Offset(window, header_).y, start.y) << c.what;
    // Back to the top, so the second object starts from the same view and has the same room to
    // scroll.
    Send(WM_VSCROLL, SB_TOP, 0);
  }
}

TEST_F(HeaderObjects, AFooterThatGrowsKeepsItsPageObjectsWhereTheyWereOnThePage) {
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x4), 2);
  auto footer = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x4, 0));
  ASSERT_NE(footer, nullptr);
  ObjectInsertRequest r = Request(1, 300, 60, 1500, 300);
  r.data = const_cast<char16_t*>(path_.c_str());
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, footer));
  ASSERT_NE(id, 0);
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x4), 2);
  // Reads the stored y anew on each call, as HeaderRect does for the header's image.
  auto stored_top = [&] {
    RECT rects[3] = {};
    EXPECT_EQ(SendMessageW(footer, QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
    return rects[2].top;
  };
  RECT before{};
  GetWindowRect(footer, &before);
  const int32_t y_before = stored_top();
  // Three returns make four lines of text, which need a taller footer.
  for (const char16_t c : std::u16string(u"a\rb\rc\rd")) SendMessageW(footer, WM_CHAR, c, 1);
  // The footer tells its editor that it grew, as it does after a change of its height.
  Send(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(footer), QDN_HEIGHTINCREASED), reinterpret_cast<LPARAM>(footer));
  RECT after{};
  GetWindowRect(footer, &after);
  // Screen y grows downwards, so a footer that rose gives a positive number of pixels. The
  // object's y counts from the footer's top, so a rise of 10 pixels has to add 10 * 15 = 150 twips
  // to keep its place on the page.
  const int moved = before.top - after.top;
  ASSERT_GT(moved, 0) << "a taller footer starts higher on the page";
  EXPECT_EQ(stored_top(), y_before + moved * 15) << "the same place on the page";
  // A second notice without a move shifts nothing.
  Send(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(footer), QDN_HEIGHTINCREASED), reinterpret_cast<LPARAM>(footer));
  EXPECT_EQ(stored_top(), y_before + moved * 15);
}

}  // namespace
}  // namespace objects_test
