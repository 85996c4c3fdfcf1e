// Selecting and activating objects: the notices and their order, Tab between objects, the
// caret at a selected object, in-place activation of a drawing, and the switching of all
// object windows by read-only mode and the behind-text option.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/test_user.h"

namespace objects_test {
namespace {

// Keeps a map from child window to object id, so that a test can click or probe an object it knows
// only by its id.
class ObjectSelection : public ObjectsTest {
 protected:
  void TearDown() override {
    QdTestResetInput();
    ObjectsTest::TearDown();
  }
  // Searches the map backwards from id to window. It gives null for an id that did not come
  // through InsertNamed.
  HWND WindowOf(LRESULT id) {
    for (const auto& [window, object] : ids_) {
      if (object == id) return window;
    }
    return nullptr;
  }
  // Inserts and remembers the new object's window (the child not known before).
  LRESULT InsertNamed(uintptr_t kind, const ObjectInsertRequest& r) {
    // The new window is found by elimination: each child not yet in the map is taken for this
    // object. An object inserted through plain Insert before this call would therefore be filed
    // under the wrong id. A failed insertion returns 0 and records nothing.
    const LRESULT id = Insert(kind, r);
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr && id != 0; h = GetWindow(h, GW_HWNDNEXT)) {
      if (!ids_.count(h)) ids_[h] = id;
    }
    return id;
  }
  // Sends the tab character as typed input. WM_NULL asks for nothing itself; it passes one more
  // message through the editor before the test reads the outcome.
  void Tab() {
    Send(WM_CHAR, 9, 0);
    Send(WM_NULL, 0, 0);
  }
  // The point is in client pixels of w. The button-up message carries 0 because its wParam lists
  // the buttons still held.
  void Click(HWND w, POINT p) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(editor_, WM_NULL, 0, 0);
  }
  // Asks an object's window what lies at a point of it. The tests below rely on 11 being the
  // answer for the band that moves the object.
  LRESULT Hit(HWND w, int x, int y) { return SendMessageW(w, QDM_HITTEST, 1, MAKELPARAM(x, y)); }
  // The object notices the host received, in order.
  std::vector<UINT> Notices() {
    // Only the six selection, activation and clipboard codes are kept. Others, such as
    // QDN_OBJECTDBLCLK, are dropped, so an empty result does not mean that the host heard nothing.
    std::vector<UINT> codes;
    for (const qdtest::HostEvent& e : Log().events) {
      if (e.message != WM_NOTIFY) continue;
      switch (e.code) {
        case QDN_OBJECTSELECTED:
        case QDN_OBJECTDESELECTED:
        case QDN_CANCOPYCHANGED:
        case QDN_CANPASTECHANGED:
        case QDN_OBJECTACTIVATED:
        case QDN_OBJECTDEACTIVATED: codes.push_back(e.code); break;
        default: break;
      }
    }
    return codes;
  }
  std::map<HWND, LRESULT> ids_;
};

// Whether `wanted` appears in `codes` in that order (other codes may stand between).
bool InOrder(const std::vector<UINT>& codes, const std::vector<UINT>& wanted) {
  // Each search goes on from where the last one ended. Stepping past a match means that a code
  // wanted twice must also occur twice: {A, A} is not found in {A, B}. An empty `wanted` is always
  // found.
  auto at = codes.begin();
  for (UINT w : wanted) {
    at = std::find(at, codes.end(), w);
    if (at == codes.end()) return false;
    ++at;
  }
  return true;
}

TEST_F(ObjectSelection, ActivatingADrawingMakesItsHandlesSmallUntilItIsDeactivated) {
  const LRESULT id = InsertNamed(QDOBJ_DRAWING, Request(1, 300, 300, 1500, 1500));
  ASSERT_NE(id, 0);
  const HWND w = WindowOf(id);
  ASSERT_NE(w, nullptr);
  // The answer before activation. The same point is probed again after deactivation to show that
  // the full handles are back.
  ASSERT_EQ(Hit(w, 4, 4), 9);
  Log() = qdtest::HostLog{};
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(id), 1), 1);
  EXPECT_NE(Hit(w, 4, 4), 9) << "the host's window takes the mouse inside";
  EXPECT_EQ(Hit(w, 1, 1), 11) << "a small band still moves it; sizing is the host's";
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTACTIVATED), 1);
  EXPECT_EQ(Send(QDM_GETACTIVEOBJECT, 0, 0), id);
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(id), 1), 0) << "already active";
  Log() = qdtest::HostLog{};
  // Id 0 ends the current activation. It answers 1 if an object was active and 0 if none was, as
  // the last line of the test checks.
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, 0, 0), 1);
  EXPECT_EQ(Hit(w, 4, 4), 9);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDEACTIVATED), 1);
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, 0, 0), 0) << "nothing active";
}

// Three refusals, each answered with 0: an object of another kind, an id that no insertion here
// returned, and a drawing that would be accepted if the text were not read-only.
TEST_F(ObjectSelection, OnlyAnEditableDrawingIsActivatedByMessage) {
  const LRESULT barcode = InsertNamed(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
  const LRESULT drawing = InsertNamed(QDOBJ_DRAWING, Request(1, 3000, 300, 1500, 1500));
  ASSERT_NE(barcode, 0);
  ASSERT_NE(drawing, 0);
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(barcode), 1), 0);
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, 77, 1), 0);
  Send(QDM_SETPROTECTION, 1);  // read-only
  EXPECT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(drawing), 1), 0);
}

TEST_F(ObjectSelection, ADoubleClickActivatesADrawing) {
  const LRESULT id = InsertNamed(QDOBJ_DRAWING, Request(1, 300, 300, 1500, 1500));
  const HWND w = WindowOf(id);
  ASSERT_NE(w, nullptr);
  Log() = qdtest::HostLog{};
  // At zoom 100 the 1500 twips are 100 pixels, so (50, 50) is the middle of the drawing, well away
  // from its border. The host has to get both the double-click notice and the activation.
  SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 50));
  SendMessageW(editor_, WM_NULL, 0, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDBLCLK), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTACTIVATED), 1);
}

TEST_F(ObjectSelection, SelectingWhileAnotherIsActiveDeactivatesItFirst) {
  const LRESULT drawing = InsertNamed(QDOBJ_DRAWING, Request(1, 300, 300, 1500, 1500));
  const LRESULT barcode = InsertNamed(QDOBJ_BARCODE, Request(1, 3000, 300, 1500, 1500));
  ASSERT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(drawing), 1), 1);
  Log() = qdtest::HostLog{};
  // A point close to the top edge and away from the corners, used by the tests here to select a
  // barcode with the mouse.
  Click(WindowOf(barcode), POINT{30, 3});
  // The drawing has to be given up before the barcode is announced as selected, so the host never
  // sees both at once. InOrder allows further codes in between.
  EXPECT_TRUE(InOrder(Notices(), {QDN_OBJECTDEACTIVATED, QDN_CANCOPYCHANGED, QDN_OBJECTSELECTED, QDN_CANPASTECHANGED}));
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), barcode);
  EXPECT_EQ(Send(QDM_GETACTIVEOBJECT, 0, 0), 0);
  // Activation in turn ends the selection.
  Log() = qdtest::HostLog{};
  // The reverse direction: the barcode is selected at this point, and activating the drawing has
  // to deselect it first.
  ASSERT_EQ(Send(QDM_ACTIVATEOBJECT, static_cast<WPARAM>(drawing), 1), 1);
  EXPECT_TRUE(InOrder(Notices(), {QDN_OBJECTDESELECTED, QDN_OBJECTACTIVATED}));
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), 0);
}

TEST_F(ObjectSelection, TabSelectsTheNextObjectAndWraps) {
  // The three stand side by side in the order of their creation, so creation order and
  // left-to-right order agree and the test holds for either.
  const LRESULT a = InsertNamed(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
  const LRESULT b = InsertNamed(QDOBJ_BARCODE, Request(1, 3000, 300, 1500, 1500));
  const LRESULT c = InsertNamed(QDOBJ_BARCODE, Request(1, 6000, 300, 1500, 1500));
  Click(WindowOf(a), POINT{30, 3});
  ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), a);
  Tab();
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), b);
  Tab();
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), c);
  Tab();
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), a) << "wraps to the first";
  EXPECT_EQ(RawText().find(u'\t'), std::u16string::npos) << "Tab typed nothing";
}

TEST_F(ObjectSelection, TabWithOneObjectSendsNothing) {
  const LRESULT a = InsertNamed(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
  Click(WindowOf(a), POINT{30, 3});
  // Cleared after the click, so that the notices of the first selection do not count. Tab then
  // leads back to the same object, which must not be deselected and selected again.
  Log() = qdtest::HostLog{};
  Tab();
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), a);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(ObjectSelection, TheCaretWaitsRightBehindASelectedCharacterObject) {
  Type(u"ab");
  const LRESULT id = InsertPng(48, 24);
  ASSERT_NE(id, 0);
  Type(u"cd");
  // Moves the caret away to the start, so that the position 3 found later can only come from the
  // click on the object.
  Select(0, 0);
  HWND w = nullptr;
  // This object was not inserted through InsertNamed, so its window is found by asking the editor
  // about each child. With a single object there is only one match.
  for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    if (SendMessageW(editor_, QDM_ISOBJECTWINDOW, reinterpret_cast<WPARAM>(h), 0)) w = h;
  }
  ASSERT_NE(w, nullptr);
  Click(w, POINT{24, 1});
  ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), id);
  // Filled with -1, so that a message which writes nothing fails the checks below.
  int pair[2] = {-1, -1};
  Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
  // The text is a, b, object, c, d. The object is the character at 2, so the place right behind it
  // is 3, and both ends are equal because no text is selected.
  EXPECT_EQ(pair[0], 3);
  EXPECT_EQ(pair[1], 3);
}

TEST_F(ObjectSelection, ReadOnlyDisablesTheObjectWindowsAndLiftingEnablesThem) {
  const LRESULT id = InsertNamed(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
  const HWND w = WindowOf(id);
  ASSERT_TRUE(IsWindowEnabled(w));
  Send(QDM_SETPROTECTION, 1);
  EXPECT_FALSE(IsWindowEnabled(w));
  // The read-only mode set with 1 is lifted by a bit of its own, 0x8000.
  Send(QDM_SETPROTECTION, 0x8000);
  EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(ObjectSelection, TheBehindTextOptionHandsTheMouseToObjectsBehindTheText) {
  Type(u"Some text over the object behind it");
  ObjectInsertRequest r = Request(1, 0, 0, 3000, 1500);
  // A negative z-order puts the object behind the text, the only placement for which the option
  // below matters here.
  r.z_order = -1;
  const LRESULT id = InsertNamed(QDOBJ_BARCODE, r);
  ASSERT_NE(id, 0);
  const HWND w = WindowOf(id);
  // Over the text the editor claims the point: no move band.
  EXPECT_NE(Hit(w, 40, 8), 11);
  // The option has one bit to switch it on, 0x4, and another to switch it off, 0x2000. The same
  // point is probed in all three states, so only the option can change the answer.
  Send(QDM_SETBEHAVIOROPTIONS, 0, 0x4);
  EXPECT_EQ(Hit(w, 40, 8), 11);
  Send(QDM_SETBEHAVIOROPTIONS, 0, 0x2000);
  EXPECT_NE(Hit(w, 40, 8), 11);
}


TEST_F(ObjectSelection, GoingBackToTheTextEndsTheObjectSelection) {
  Type(u"Some text");
  const LRESULT id = InsertNamed(QDOBJ_BARCODE, Request(1, 3000, 1500, 1500, 1500));
  Click(WindowOf(id), POINT{30, 3});
  ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), id);
  Log() = qdtest::HostLog{};
  // Setting the caret in the text is enough to end the object selection, and the host must hear of
  // it exactly once.
  Select(2, 2);
  EXPECT_EQ(Send(QDM_GETSELECTEDOBJECT, 0), 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDESELECTED), 1);
  // Tab types again once the selection ended.
  Tab();
  EXPECT_NE(RawText().find(u'\t'), std::u16string::npos);
}

}  // namespace
}  // namespace objects_test
