// In hosted display the host shows the object windows of a header where they stand, so
// painting a page's header puts them at their places again.
#include <gtest/gtest.h>

#include <string>

#include "objects_fixture.h"

namespace objects_test {
namespace {

class HostedHeaderObjects : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    Type(u"body text of the page");
    ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    header_ = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
    ASSERT_NE(header_, nullptr);
    path_ = Wide(WritePng("hosted_header_objects.png", 40, 20));
    ObjectInsertRequest r = Request(1, 300, 60, 1500, 750);
    r.data = const_cast<char16_t*>(path_.c_str());
    const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, header_));
    ASSERT_NE(id, 0);
    image_ = reinterpret_cast<HWND>(SendMessageW(header_, QDM_GETOBJECTWINDOW, id, 0));
    ASSERT_NE(image_, nullptr);
  }
  void SetHosted(bool hosted) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      instance->behaviour_options = hosted ? instance->behaviour_options | 0x200000 : instance->behaviour_options & ~0x200000u;
    });
  }
  // The page view painted into a bitmap, as a host asks for it.
  void Paint() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(editor_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  // The image window's top-left corner in the header window's client area.
  POINT Corner() {
    RECT r{};
    GetWindowRect(image_, &r);
    POINT p{r.left, r.top};
    ScreenToClient(header_, &p);
    return p;
  }
  void MoveAway(POINT from) {
    SetWindowPos(image_, nullptr, from.x + 150, from.y + 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(Corner().x, from.x);
  }
  HWND header_ = nullptr;
  HWND image_ = nullptr;
  std::u16string path_;
};

TEST_F(HostedHeaderObjects, PaintingTheHeaderPutsItsObjectWindowsBackOnlyInHostedDisplay) {
  SetHosted(true);
  Paint();
  const POINT place = Corner();
  const struct {
    const char* what;
    bool hosted;
    bool back;
  } cases[] = {
      {"hosted display", true, true},
      {"a plain window", false, false},
  };
  for (const auto& c : cases) {
    MoveAway(place);
    SetHosted(c.hosted);
    Paint();
    const POINT now = Corner();
    EXPECT_EQ(now.x == place.x && now.y == place.y, c.back) << c.what << ": at " << now.x << "," << now.y;
  }
}

}  // namespace
}  // namespace objects_test
