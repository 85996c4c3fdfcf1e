// Inserting objects by message: images through the image control stand-in, host-drawn
// objects, adopted windows, the refusals, ids and z-order.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using Insertion = ObjectsTest;

// Sends insertion requests to a live editor control and judges them by what the control then
// reports: the returned id, the stored rectangle, the error, the host's logged notifications, and
// the parent and sibling order of the windows involved. An id of 0 means the insertion failed, and
// TakeError then gives the reason. Ids are shared by the windows of the whole process, so objects
// left in another editor would shift the ids a test expects. Log() is emptied right before a step
// whose notifications are counted.
TEST_F(Insertion, AnImageStandsOnItsLineAsOneCharacter) {
  const LRESULT before = Length();
  Log() = qdtest::HostLog{};
  const auto id = static_cast<uint16_t>(InsertPng(96, 48));
  ASSERT_NE(id, 0) << std::hex << TakeError();
  EXPECT_EQ(Length(), before + 1);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_IMAGE);
  const RECT r = StoredRect(id);
  // At 96 dpi a pixel is 15 twips, so 96 x 48 pixels become 1440 x 720 twips.
  EXPECT_EQ(r.right - r.left, 1440);
  EXPECT_EQ(r.bottom - r.top, 720);
  EXPECT_EQ(r.bottom, Baseline(1)) << "the picture's bottom is on the baseline";
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(RawText(), std::u16string(1, u'\x01'));
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(Insertion, RefusalsLeaveNoEntryAndNoWindow) {
  HWND header = Create(nullptr, RECT{10, 320, 410, 400}, 0x800A);
  ASSERT_NE(header, nullptr);
  HWND loose = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  HWND owned_elsewhere = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* what;
    uintptr_t kind;
    ObjectInsertRequest request;
    HWND editor;
    uint16_t error;
  };
  // Request takes the mode, x, y, width, height and optional flags. Each row stands for one reason
  // to refuse, and each reason has an error code of its own.
  const Case cases[] = {
      {"mode 4", QDOBJ_BARCODE, Request(4, 0, 0, 500, 500), editor_, QDERR_BAD_MODE},
      {"fixed at y -1", QDOBJ_BARCODE, Request(1, 0, -1, 500, 500), editor_, QDERR_BAD_POSITION},
      {"chart drawn with the mouse", QDOBJ_CHART, Request(1, 0, 0, 500, 500, QDOF_DRAW_WITH_MOUSE), editor_,
       QDERR_NO_MOUSE_INSERT},
      {"signature field in a header", QDOBJ_SIGNATURE, Request(0, 0, 0, 500, 500), header, QDERR_SIGNATURE_PLACE},
      {"no window", 0x12345678, Request(0, 0, 0, 500, 500), editor_, QDERR_NOT_A_WINDOW},
      {"not a child window", reinterpret_cast<uintptr_t>(loose), Request(0, 0, 0, 500, 500), editor_,
       QDERR_NOT_A_CHILD},
  };
  for (const Case& c : cases) {
    // The child count is taken before the attempt, because a window created and left behind by a
    // refused insertion would show up as one child more.
    const int children = CountChildren(c.editor);
    EXPECT_EQ(Insert(c.kind, c.request, c.editor), 0) << c.what;
    EXPECT_EQ(TakeError(), Public(c.error)) << c.what;
    EXPECT_EQ(CountChildren(c.editor), children) << c.what;
    EXPECT_EQ(SendMessageW(c.editor, QDM_GETNEXTOBJECT, 0, 0), 0) << c.what;
  }
  EXPECT_EQ(Send(QDM_GETFREEOBJECTID, 0), 1);
  EXPECT_EQ(GetParent(loose), nullptr);
  DestroyWindow(loose);
  DestroyWindow(owned_elsewhere);
  DestroyWindow(header);
}

TEST_F(Insertion, AFailedAdoptionGivesTheWindowBack) {
  HWND host_window = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 30, 30, parent_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
  ASSERT_NE(host_window, nullptr);
  // A full document refuses the object character after the window was adopted.
  Type(u"abc");
  // Three characters are in the text and three are allowed. An object in mode 0 needs a fourth for
  // its own character, so the insertion fails late, after the earlier checks have passed.
  Send(QDM_SETMAXLENGTH, 3);
  ObjectInsertRequest request = Request(0, 0, 0, 300, 300);
  EXPECT_EQ(Insert(reinterpret_cast<uintptr_t>(host_window), request), 0);
  EXPECT_NE(TakeError(), 0u);
  ASSERT_TRUE(IsWindow(host_window)) << "the host's window is never destroyed";
  EXPECT_EQ(GetParent(host_window), parent_);
  EXPECT_EQ(GetDlgCtrlID(host_window), 77);
  // The list entry was taken back too, or the smallest free id would be 2.
  EXPECT_EQ(Send(QDM_GETFREEOBJECTID, 0), 1);
  DestroyWindow(host_window);
}

TEST_F(Insertion, TheSmallestFreeIdIsReusedInEveryWindow) {
  HWND second = Create(nullptr, RECT{10, 320, 410, 500}, 8);
  ASSERT_NE(second, nullptr);
  uint16_t ids[3] = {};
  for (uint16_t& id : ids) id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 3);
  // The result 2 is a status and not the id: the adoption test below deletes two different objects
  // and gets 2 for both.
  EXPECT_EQ(Send(QDM_DELETEOBJECT, 2), 2);
  EXPECT_EQ(SendMessageW(second, QDM_GETFREEOBJECTID, 0, 0), 2) << "ids are free in the whole process";
  EXPECT_EQ(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500), second), 2);
  // Now 1 and 3 belong to the first editor and 2 to the second, which leaves 4 as the smallest
  // free id.
  EXPECT_EQ(Send(QDM_GETFREEOBJECTID, 0), 4);
  // The list order of this window skips the other window's object.
  EXPECT_EQ(Send(QDM_GETNEXTOBJECT, 1, 0), 3);
  DestroyWindow(second);
  EXPECT_EQ(Send(QDM_GETFREEOBJECTID, 0), 2) << "the window's objects went with it";
}

TEST_F(Insertion, ABackObjectLiesBelowEveryFrontOne) {
  const auto front1 = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  const auto front2 = static_cast<uint16_t>(Insert(QDOBJ_DRAWING, Request(1, 200, 200, 500, 500)));
  ObjectInsertRequest back_request = Request(1, 150, 150, 500, 500);
  // 0x80000000 is the lowest 32-bit value and asks for a place behind the text, whereas the two
  // front requests leave z_order as Request made it.
  back_request.z_order = static_cast<INT>(0x80000000u);
  const auto back = static_cast<uint16_t>(Insert(QDOBJ_CHART, back_request));
  ASSERT_NE(back, 0);
  HWND back_window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, back));
  HWND w1 = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, front1));
  HWND w2 = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, front2));
  ASSERT_NE(back_window, nullptr);
  // Sibling order runs from the top down: both front windows come before the back one.
  int position = 0, back_at = -1, w1_at = -1, w2_at = -1;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the next one below, so a smaller position
  // means higher up.
  for (HWND c = GetWindow(editor_, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT), ++position) {
    if (c == back_window) back_at = position;
    if (c == w1) w1_at = position;
    if (c == w2) w2_at = position;
  }
  EXPECT_LT(w2_at, w1_at) << "the later front object lies above the earlier";
  EXPECT_LT(w1_at, back_at);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, back), QDOBJ_CHART);
}

TEST_F(Insertion, ABarcodeDrawnWithTheMouseWaitsThenTakesTheDrawnRectangle) {
  Log() = qdtest::HostLog{};
  // The flag makes the insertion wait: the id and the window exist at once, but the host hears of
  // no insertion or change until the rectangle has been drawn.
  const auto first = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500, QDOF_DRAW_WITH_MOUSE)));
  ASSERT_NE(first, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTINSERTED), 0);
  HWND first_window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, first));
  ASSERT_TRUE(IsWindow(first_window));
  const auto second = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500, QDOF_DRAW_WITH_MOUSE)));
  ASSERT_NE(second, 0);
  EXPECT_FALSE(IsWindow(first_window)) << "a second request destroys the first waiting object";
  HWND window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, second));
  ASSERT_NE(window, nullptr);
  // The user drew 100 x 2000 twips (about 7 x 133 pixels at 96 dpi).
  SetWindowPos(window, nullptr, 20, 20, 7, 133, SWP_NOZORDER);
  Log() = qdtest::HostLog{};
  // Stands for the object's window reporting that the drawing is finished. WM_COMMAND carries the
  // control id in the low word, the notification code in the high word and the window in lparam.
  Send(WM_COMMAND, MAKEWPARAM(0x8010, QDON_SIZED), reinterpret_cast<LPARAM>(window));
  const RECT r = StoredRect(second);
  // 7 x 133 pixels would be 105 x 1995 twips, but both sides are stored as 1134: a barcode drawn
  // that narrow does not keep the drawn size.
  EXPECT_EQ(r.right - r.left, 1134);
  EXPECT_EQ(r.bottom - r.top, 1134);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTSIZED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  // The < 0 tests keep the first event of each code. The order matters to a host, which learns of
  // the size before it is told that the content changed.
  int sized_at = -1, changed_at = -1;
  for (size_t i = 0; i < Log().events.size(); ++i) {
    if (Log().events[i].message != WM_NOTIFY) continue;
    if (Log().events[i].code == QDN_OBJECTSIZED && sized_at < 0) sized_at = static_cast<int>(i);
    if (Log().events[i].code == QDN_CONTENTCHANGED && changed_at < 0) changed_at = static_cast<int>(i);
  }
  EXPECT_LT(sized_at, changed_at);
}

TEST_F(Insertion, AdoptedWindowsKeepTheirIdUnlessTheHostNamesAKind) {
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 30, 30, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(55)), nullptr, nullptr);
  HWND drawing = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 30, 30, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(56)), nullptr, nullptr);
  const auto a = static_cast<uint16_t>(Insert(reinterpret_cast<uintptr_t>(plain), Request(1, 0, 0, 0, 0)));
  ObjectInsertRequest as_drawing = Request(1, 0, 0, 600, 600);
  // With a host kind the adopted window counts as a drawing, which also decides whether the host
  // may keep the window when the object is deleted.
  as_drawing.host_kind = QDOBJ_DRAWING;
  const auto b = static_cast<uint16_t>(Insert(reinterpret_cast<uintptr_t>(drawing), as_drawing));
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_EQ(GetParent(plain), editor_);
  EXPECT_EQ(GetDlgCtrlID(plain), 55);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, a), QDOBJ_WINDOW);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, b), QDOBJ_DRAWING);
  // The host keeps its drawing window by answering 1.
  Owner().destroyed_answer = 1;
  EXPECT_EQ(Send(QDM_DELETEOBJECT, b), 2);
  Send(QDM_GETDOCUMENTLENGTH, 0);  // a further message: the deleted objects are gone now
  EXPECT_TRUE(IsWindow(drawing));
  EXPECT_EQ(Owner().Count(QDN_OBJECTDESTROYED), 1);
  EXPECT_EQ(Owner().messages.back().wparam, static_cast<WPARAM>(b | 0x90000));
  Owner().destroyed_answer = 0;
  EXPECT_EQ(Send(QDM_DELETEOBJECT, a), 2);
  EXPECT_FALSE(IsWindow(plain)) << "a plain adopted window goes with its object";
  DestroyWindow(drawing);
}

TEST_F(Insertion, AScaleOfZeroMeansAHundredForEveryKind) {
  for (const uintptr_t kind : {uintptr_t{QDOBJ_CHART}, uintptr_t{QDOBJ_BARCODE}, uintptr_t{QDOBJ_DRAWING}}) {
    ObjectInsertRequest r = Request(1, 100, 100, 800, 400);
    // Taken literally, a scale of 0 would shrink the rectangle to nothing. Read as 100 percent, it
    // leaves 800 x 400 as requested.
    r.horizontal_scale = r.vertical_scale = 0;
    const auto id = static_cast<uint16_t>(Insert(kind, r));
    ASSERT_NE(id, 0);
    const RECT rect = StoredRect(id);
    EXPECT_EQ(rect.right - rect.left, 800) << kind;
    EXPECT_EQ(rect.bottom - rect.top, 400) << kind;
  }
}

TEST_F(Insertion, ObjectWindowsAreWatchedInEveryHostModeAndGiveTheirProcedureBack) {
  Send(QDM_SETHOSTMODE, 1);
  HWND host_window = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 30, 30, parent_, nullptr, nullptr, nullptr);
  const LONG_PTR own = GetWindowLongPtrW(host_window, GWLP_WNDPROC);
  const auto id = static_cast<uint16_t>(Insert(reinterpret_cast<uintptr_t>(host_window), Request(1, 0, 0, 300, 300)));
  ASSERT_NE(id, 0);
  EXPECT_NE(GetWindowLongPtrW(host_window, GWLP_WNDPROC), own) << "the internal watcher stands in front";
  SendMessageW(host_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc"));
  EXPECT_EQ(SendMessageW(host_window, WM_GETTEXTLENGTH, 0, 0), 3) << "messages reach the window's own procedure";
  EXPECT_EQ(GetModuleHandleW(u"qd34_wnd.dll"), nullptr);
  // The same answer kept the drawing window in the adoption test. This window was adopted without
  // a host kind, so the answer does not save it.
  Owner().destroyed_answer = 1;
  EXPECT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  EXPECT_FALSE(IsWindow(host_window)) << "only a host-drawn kind is kept by the host's answer";
}

TEST_F(Insertion, AReportedObjectErrorCarriesSourceFive) {
  EXPECT_EQ(Send(QDM_REPORTOBJECTERROR, QDERR_UNKNOWN_OBJECT), 0);
  // The code is spread over the value: its low six bits go to byte 0, the next six to byte 1, the
  // bits from 12 up to byte 3, and the source 5 to byte 2. A code of 0x1083, for example, would
  // give 0x01050203.
  const DWORD expected = (QDERR_UNKNOWN_OBJECT & 0x3F) | ((QDERR_UNKNOWN_OBJECT >> 6) & 0x3F) << 8 | 5u << 16 |
                         static_cast<DWORD>(QDERR_UNKNOWN_OBJECT >> 12) << 24;
  EXPECT_EQ(TakeError(), expected);
  EXPECT_EQ(Send(QDM_REPORTOBJECTERROR, 7), 7 << 16) << "a status comes back in the high word";
}

}  // namespace
}  // namespace objects_test
