// Mouse input a host relays (QDM_HOST... messages with the point in the editor's client
// pixels) reaches the object windows and the active header's objects as direct input would:
// the inside as client messages, the border as non-client ones with the screen point, a
// disabled object not at all, and a drag through the parent's capture to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects_fixture.h"

namespace objects_test {
namespace {

struct ProbeMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

std::vector<ProbeMessage>& ProbeLog() {
  static std::vector<ProbeMessage> log;
  return log;
}

bool IsMouse(UINT m) { return (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK) || (m >= WM_MOUSEMOVE && m <= WM_RBUTTONDBLCLK); }

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (IsMouse(message)) ProbeLog().push_back({message, wparam, lparam});
  return DefWindowProcW(window, message, wparam, lparam);
}

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

class RelayedObjectInput : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    ProbeLog().clear();
  }
  void TearDown() override {
    ProbeLog().clear();
    ObjectsTest::TearDown();
  }
  // A window of the host's, with a one-pixel border, adopted as a positioned object.
  HWND AdoptProbe() {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ProbeProc;
      wc.lpszClassName = u"RelayProbe";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    HWND probe = CreateWindowExW(0, u"RelayProbe", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 60, 40, parent_,
                                 nullptr, nullptr, nullptr);
    EXPECT_NE(probe, nullptr);
    const LRESULT id = Insert(reinterpret_cast<uintptr_t>(probe), Request(1, 600, 300, 1500, 750));
    EXPECT_NE(id & 0xFFFF, 0) << std::hex << id;
    return probe;
  }
  uint16_t InsertImage(int32_t x, int32_t y, HWND owner = nullptr) {
    path_ = Wide(WritePng("relayed_input.png", 40, 20));
    ObjectInsertRequest r = Request(1, x, y, 1500, 750);
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, owner));
  }
  HWND WindowOf(uint16_t id, HWND owner = nullptr) {
    return reinterpret_cast<HWND>(SendMessageW(owner ? owner : editor_, QDM_GETOBJECTWINDOW, id, 0));
  }
  // A point of the window (pixels from its top-left corner), in screen and editor coordinates.
  POINT ScreenAt(HWND window, int dx, int dy) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.left + dx, r.top + dy};
  }
  POINT EditorAt(HWND window, int dx, int dy) {
    POINT p = ScreenAt(window, dx, dy);
    ScreenToClient(editor_, &p);
    return p;
  }
  std::u16string path_;
};

TEST_F(RelayedObjectInput, TheInsideGetsClientMessagesAndTheBorderNonClientOnes) {
  HWND probe = AdoptProbe();
  struct Case {
    UINT relayed;
    int dx, dy;
    UINT arrives;
    bool screen_point;
  };
  for (const Case& c : {Case{QDM_HOSTMOUSEMOVE, 10, 10, WM_MOUSEMOVE, false},
                        Case{QDM_HOSTMOUSEMOVE, 0, 10, WM_NCMOUSEMOVE, true},
                        Case{QDM_HOSTRBUTTONUP, 20, 15, WM_RBUTTONUP, false},
                        Case{QDM_HOSTRBUTTONUP, 20, 0, WM_NCRBUTTONUP, true},
                        Case{QDM_HOSTLBUTTONDBLCLK, 5, 5, WM_LBUTTONDBLCLK, false},
                        Case{QDM_HOSTRBUTTONDBLCLK, 0, 0, WM_NCRBUTTONDBLCLK, true}}) {
    ProbeLog().clear();
    Send(c.relayed, 0, At(EditorAt(probe, c.dx, c.dy)));
    ASSERT_EQ(ProbeLog().size(), 1u) << c.relayed << " at " << c.dx << "," << c.dy;
    EXPECT_EQ(ProbeLog()[0].message, c.arrives) << c.relayed;
    POINT expected = ScreenAt(probe, c.dx, c.dy);
    if (!c.screen_point) ScreenToClient(probe, &expected);
    EXPECT_EQ(ProbeLog()[0].lparam, At(expected)) << c.relayed << " at " << c.dx << "," << c.dy;
  }
  // Beside the object the editor takes the input itself.
  ProbeLog().clear();
  Send(QDM_HOSTMOUSEMOVE, 0, At(EditorAt(probe, 120, 10)));
  EXPECT_TRUE(ProbeLog().empty());
}

TEST_F(RelayedObjectInput, ADisabledObjectIsPassedOverAsDirectInputPassesOverIt) {
  HWND probe = AdoptProbe();
  EnableWindow(probe, FALSE);
  Send(QDM_HOSTMOUSEMOVE, 0, At(EditorAt(probe, 10, 10)));
  EXPECT_TRUE(ProbeLog().empty());
  EnableWindow(probe, TRUE);
  Send(QDM_HOSTMOUSEMOVE, 0, At(EditorAt(probe, 10, 10)));
  EXPECT_EQ(ProbeLog().size(), 1u);
}

TEST_F(RelayedObjectInput, AnImageAnswersTheRelayedHitTestAndIsSelectedByAPress) {
  const uint16_t id = InsertImage(600, 300);
  ASSERT_NE(id, 0);
  HWND image = WindowOf(id);
  // 1500 x 750 twips: 100 x 50 pixels, handles of 8.
  struct Case {
    int dx, dy;
    LRESULT area;
  };
  for (const Case& c : {Case{2, 2, 9}, Case{20, 2, 11}, Case{97, 25, 7}, Case{50, 48, 8}, Case{2, 48, 10}}) {
    EXPECT_EQ(Send(QDM_HITTEST, 1, At(EditorAt(image, c.dx, c.dy))), c.area) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), 0);
  Send(QDM_HOSTRBUTTONDOWN, MK_RBUTTON, At(EditorAt(image, 50, 25)));
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), id);
}

TEST_F(RelayedObjectInput, InputOverTheActiveHeaderReachesItsObjects) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  Type(u"body text of the page");
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  auto header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
  ASSERT_NE(header, nullptr);
  const uint16_t id = InsertImage(300, 60, header);
  ASSERT_NE(id, 0);
  HWND image = WindowOf(id, header);
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  EXPECT_EQ(SendMessageW(header, QDM_GETSELECTEDOBJECT, 0, 0), 0);
  Send(QDM_HOSTRBUTTONDOWN, MK_RBUTTON, At(EditorAt(image, 50, 25)));
  EXPECT_EQ(SendMessageW(header, QDM_GETSELECTEDOBJECT, 0, 0), id) << "selected by its own window in the header";
}

TEST_F(RelayedObjectInput, ADragInHostedDisplayFollowsThroughTheParentsCapture) {
  ASSERT_EQ(Send(QDM_SETHOSTMODE, 3, 0), 1);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  const uint16_t id = InsertImage(600, 300);
  ASSERT_NE(id, 0);
  HWND image = WindowOf(id);
  const RECT before = StoredRect(id);
  const POINT press = EditorAt(image, 20, 2);  // the move band
  Send(QDM_HOSTLBUTTONDOWN, MK_LBUTTON, At(press));
  // Far right of the image's own rectangle: only the capture brings the moves to it.
  const POINT to{press.x + 150, press.y + 10};
  Send(QDM_HOSTMOUSEMOVE, MK_LBUTTON, At(to));
  Send(QDM_HOSTLBUTTONUP, 0, At(to));
  const RECT after = StoredRect(id);
  EXPECT_EQ(after.left, before.left + 150 * 15);
  EXPECT_EQ(after.top, before.top + 10 * 15);
  // The release ended the capture: a later move over the editor leaves the image where it is.
  Send(QDM_HOSTMOUSEMOVE, 0, At(POINT{to.x + 30, to.y}));
  Send(QDM_HOSTLBUTTONUP, 0, At(POINT{to.x + 30, to.y}));
  EXPECT_EQ(StoredRect(id).left, after.left);
}

}  // namespace
}  // namespace objects_test
