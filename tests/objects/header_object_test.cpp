// Objects of the header being edited in page view: the editor's presses and hit tests reach
// them, and a fixed one cannot be moved away from its page.
#include <gtest/gtest.h>

#include <string>

#include "objects_fixture.h"

namespace objects_test {
namespace {

class HeaderObjects : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    Type(u"body text of the page");
    RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 16838};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    header_ = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
    ASSERT_NE(header_, nullptr);
    path_ = Wide(WritePng("header_objects.png", 40, 20));
    ObjectInsertRequest r = Request(1, 300, 60, 1500, 750);
    r.data = const_cast<char16_t*>(path_.c_str());
    id_ = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, header_));
    ASSERT_NE(id_, 0);
    image_ = reinterpret_cast<HWND>(SendMessageW(header_, QDM_GETOBJECTWINDOW, id_, 0));
    ASSERT_NE(image_, nullptr);
  }
  void Activate() { ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2); }
  // A point of the image window (pixels from its top-left corner) in the editor's client area.
  POINT OverImage(int dx, int dy) {
    RECT r{};
    GetWindowRect(image_, &r);
    POINT p{r.left + dx, r.top + dy};
    ScreenToClient(editor_, &p);
    return p;
  }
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
  OffsetRect(&far, 40000 - before.left, 0);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&far)), 2);
  const RECT after = HeaderRect();
  EXPECT_EQ(after.left, 11906 - 1134 - 150);
  EXPECT_EQ(after.top, before.top) << "only the far side is moved back";
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // A move that keeps touching the page is taken as asked.
  RECT near = before;
  OffsetRect(&near, 200, 0);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&near)), 2);
  EXPECT_EQ(HeaderRect().left, before.left + 200);
  // Without an active header nothing confines it.
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 0, 0), 1);
  EXPECT_EQ(SendMessageW(header_, QDM_MOVEOBJECT, id_, reinterpret_cast<LPARAM>(&far)), 2);
  EXPECT_EQ(HeaderRect().left, 40000);
}

}  // namespace
}  // namespace objects_test
