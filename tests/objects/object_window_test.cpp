// The mouse behaviour of object windows: hit test and handles, dragging with its command
// codes, and what the editor makes of a drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/test_user.h"

namespace objects_test {
namespace {

// One list for the whole process, so it outlives each test; SetUp empties it, and a test that
// drags twice empties it again in between.
std::vector<UINT>& Commands() {
  static std::vector<UINT> codes;
  return codes;
}
// Handed out by reference: SetUp stores the replaced procedure here, RecordCommands forwards to it
// and TearDown puts it back. With a single slot, only one editor can be hooked at a time.
WNDPROC& EditorProc() {
  static WNDPROC proc = nullptr;
  return proc;
}
LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Notifications from a control carry its window in lparam, while menu and accelerator commands
  // have zero there and are skipped. The notification code is the high word of wparam.
  if (message == WM_COMMAND && lparam != 0) Commands().push_back(static_cast<UINT>(wparam >> 16));
  return CallWindowProcW(EditorProc(), window, message, wparam, lparam);
}

class ObjectWindow : public ObjectsTest {
 protected:
  // The base SetUp has to run first, because the hook needs editor_ to exist.
  void SetUp() override {
    ObjectsTest::SetUp();
    Commands().clear();
    EditorProc() = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCommands)));
  }
  void TearDown() override {
    // The hook comes off while editor_ is still there, before the base TearDown runs.
    SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc()));
    QdTestResetInput();
    ObjectsTest::TearDown();
  }
  LRESULT Hit(HWND w, int x, int y) { return SendMessageW(w, QDM_HITTEST, 1, MAKELPARAM(x, y)); }
  // The messages are sent, not posted, so each is handled before the next one. Both points are
  // client coordinates of w, the whole way is a single move, and equal points make a plain click.
  void Drag(HWND w, POINT from, POINT to) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    SendMessageW(editor_, WM_NULL, 0, 0);
  }
  // An insertion request holds only a bare pointer into this string, so the string must stay alive
  // and unchanged during the insert.
  std::u16string path_;
  int Count(UINT code) { return static_cast<int>(std::count(Commands().begin(), Commands().end(), code)); }
};

TEST_F(ObjectWindow, HitTestAnswersHandlesAndTheMoveBand) {
  // 1500 twips are 100 pixels at 96 dpi: handles of 8 pixels.
  ASSERT_NE(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)), 0);
  const HWND w = GetWindow(editor_, GW_CHILD);
  ASSERT_NE(w, nullptr);
  RECT c{};
  GetClientRect(w, &c);
  ASSERT_EQ(c.right, 100);
  // Corners on one diagonal share a code, as do opposite sides. The last point lies in the top
  // band between the corner handle, 0..7, and the middle one, 46..53, so it answers 11, the move
  // code.
  const struct {
    int x, y;
    LRESULT code;
  } cases[] = {{2, 2, 9}, {97, 97, 9}, {97, 2, 10}, {2, 97, 10}, {2, 50, 7}, {97, 50, 7}, {50, 2, 8}, {50, 97, 8}, {30, 3, 11}};
  for (const auto& k : cases) EXPECT_EQ(Hit(w, k.x, k.y), k.code) << k.x << "," << k.y;
  // A short side below three handle sizes: handles of a third of it.
  ASSERT_NE(Insert(QDOBJ_DRAWING, Request(1, 3000, 300, 1500, 300)), 0);
  // The drawing is found by its height: 300 twips are 20 pixels at 96 dpi, while the barcode is
  // 100 pixels high.
  HWND small = nullptr;
  for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    RECT r{};
    GetClientRect(h, &r);
    if (r.bottom == 20) small = h;
  }
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(Hit(small, 5, 5), 9);   // top-left handle 0..5
  EXPECT_EQ(Hit(small, 5, 8), 7);   // left handle 7..12
  EXPECT_EQ(Hit(small, 8, 2), 11);  // the band between
}

TEST_F(ObjectWindow, DraggingAFixedImageMovesItBySixHundredTwipsForFortyPixels) {
  path_ = Wide(WritePng("window_test.png", 96, 48));
  ObjectInsertRequest r = Request(1, 600, 600, 0, 0);
  r.data = const_cast<char16_t*>(path_.c_str());
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  ASSERT_NE(id, 0);
  HWND w = nullptr;
  for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) w = h;
  ASSERT_NE(w, nullptr);
  const RECT before = StoredRect(id);
  // One pixel moves nothing.
  Drag(w, POINT{48, 24}, POINT{49, 24});
  EXPECT_EQ(Count(QDON_MOVED), 0);
  EXPECT_EQ(StoredRect(id).left, before.left);
  // Both logs start afresh, so the counts and the order below belong to the second drag alone.
  Commands().clear();
  Log() = qdtest::HostLog{};
  Drag(w, POINT{48, 24}, POINT{88, 24});
  const std::vector<UINT> order = Commands();
  const auto start = std::find(order.begin(), order.end(), static_cast<UINT>(QDON_TRACKSTART));
  const auto end = std::find(order.begin(), order.end(), static_cast<UINT>(QDON_TRACKEND));
  const auto moved = std::find(order.begin(), order.end(), static_cast<UINT>(QDON_MOVED));
  // Without this check a missing QDON_MOVED would pass, since its iterator would be the end and
  // compare greater than the others. A missing start or end code already fails the comparisons
  // below.
  ASSERT_NE(moved, order.end());
  EXPECT_LT(start, end);
  EXPECT_LT(end, moved);
  // 88 - 48 is 40 pixels, and at 96 dpi a pixel is 15 twips, which gives 600.
  EXPECT_EQ(StoredRect(id).left, before.left + 600);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 1);
}

TEST_F(ObjectWindow, AltClicksAndSelectsWithoutTracking) {
  ASSERT_NE(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)), 0);
  const HWND w = GetWindow(editor_, GW_CHILD);
  QdTestKeyDown(VK_MENU, 0);
  QdTestPump();
  // The press lands in the move band, and 50 pixels would be a move if Alt were not held.
  Drag(w, POINT{30, 3}, POINT{80, 3});
  QdTestKeyUp(VK_MENU, 0);
  EXPECT_EQ(Count(QDON_CLICKED), 1);
  EXPECT_EQ(Count(QDON_SELECTED), 1);
  EXPECT_EQ(Count(QDON_TRACKSTART), 0);
  EXPECT_EQ(Count(QDON_MOVED), 0);
}

TEST_F(ObjectWindow, ShiftAtACornerSizesAnImageFreely) {
  path_ = Wide(WritePng("window_test.png", 96, 48));
  ObjectInsertRequest r = Request(1, 600, 600, 0, 0);
  r.data = const_cast<char16_t*>(path_.c_str());
  ASSERT_NE(Insert(QDOBJ_IMAGE, r), 0);
  HWND image = GetWindow(editor_, GW_CHILD);
  QdTestKeyDown(VK_SHIFT, 0);
  QdTestPump();
  // The press is two pixels inside the bottom-right corner of the 96 x 48 image, on its corner
  // handle.
  Drag(image, POINT{94, 46}, POINT{120, 50});
  EXPECT_EQ(Count(QDON_SIZED), 1);
  EXPECT_EQ(Count(QDON_SIZEDPROPORTIONAL), 0);
  Commands().clear();
  QdTestKeyUp(VK_SHIFT, 0);
  QdTestPump();
  // The first drag changed the size, so the corner for the second one is taken from the window as
  // it is now.
  RECT now{};
  GetClientRect(image, &now);
  Drag(image, POINT{now.right - 2, now.bottom - 2}, POINT{now.right + 10, now.bottom + 20});
  EXPECT_EQ(Count(QDON_SIZEDPROPORTIONAL), 1);
  QdTestKeyUp(VK_SHIFT, 0);
}

TEST_F(ObjectWindow, ProtectionLocksObjectsOutsideEditableTextAndLiftingUnlocksThem) {
  Type(u"Protected text ");
  path_ = Wide(WritePng("window_test.png", 96, 48));
  ASSERT_NE(Send(QDM_INSERTIMAGE, 0, reinterpret_cast<LPARAM>(path_.c_str())), 0);
  const HWND image = GetWindow(editor_, GW_CHILD);
  // The same point is tested before, during and after protection; movable here is what gives the
  // later answers their meaning.
  ASSERT_EQ(Hit(image, 48, 24), 11);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->allowed_operations |= 0x10; });
  Send(QDM_SETPROTECTION, 8);
  EXPECT_NE(Hit(image, 48, 24), 11) << "no longer movable";
  Send(QDM_SETPROTECTION, 0x8000);
  EXPECT_EQ(Hit(image, 48, 24), 11);
}

TEST_F(ObjectWindow, AClickSelectsTheObjectWithItsNotices) {
  ASSERT_NE(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)), 0);
  const HWND w = GetWindow(editor_, GW_CHILD);
  Log() = qdtest::HostLog{};
  Drag(w, POINT{30, 3}, POINT{30, 3});
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), 1);
  std::vector<UINT> order;
  // Other notices are left out, so the comparison demands each of these three exactly once and in
  // this order, whatever comes between them.
  for (const qdtest::HostEvent& e : Log().events) {
    if (e.message == WM_NOTIFY && (e.code == QDN_OBJECTSELECTED || e.code == QDN_CANCOPYCHANGED || e.code == QDN_CANPASTECHANGED)) {
      order.push_back(e.code);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{QDN_OBJECTSELECTED, QDN_CANCOPYCHANGED, QDN_CANPASTECHANGED}));
}

}  // namespace
}  // namespace objects_test
