// The built-in context menus through a real editor window: who gets WM_CONTEXTMENU, the host
// taking the request over, the menus fitted to the point, the keyboard request's point, and
// the messages the commands send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "edit/popup_records.h"
#include "format/section_geometry.h"
#include "layout/units.h"
#include "qd34.h"
#include "support/editor_fixture.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"

namespace {

// These three are bits of the instance's behaviour_options, which the tests switch directly
// through SetBits.
constexpr uint32_t kBuiltInMenu = 0x80000;
constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kRightToLeft = 0x100000;

// A message as the spy saw it. The lparam is kept as a bare value, and what it pointed to may be
// gone when a test looks, so the range fields are copied out at the time of the call.
struct Sent {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  WORD range_kind;  // of a RangeFieldInfo the message carries
  WORD range_id;
};

struct World {
  std::vector<NotificationRecord> notices;
  // What the host answers to QDN_CONTEXTMENU: 0 lets the control go on to its menu, 1 takes the
  // request over.
  INT context_answer = 0;
  std::vector<Sent> sent;
  // Off until a test turns it on, so that messages from its preparations stay out of the record.
  bool spying = false;
};

// The notification callback receives nothing but the record, so what it collects has to live in a
// place it can reach without an argument. SetUp assigns a fresh World, which keeps tests apart.
World& W() {
  static World world;
  return world;
}

INT OnNotice(NotificationRecord* record) {
  // Stored by value, since the record belongs to the caller and may not outlast the call.
  W().notices.push_back(*record);
  return record->code == QDN_CONTEXTMENU ? W().context_answer : 0;
}

void Spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void*) {
  if (!W().spying) return;
  Sent sent{hwnd, message, wparam, lparam, 0, 0};
  // The lparam is read as a pointer for these two messages alone; in others it may be a plain
  // number, such as the section in QDM_PAGESETUPDIALOG.
  if ((message == QDM_ACCEPTCHANGE || message == QDM_REMOVERANGEFIELD) && lparam != 0) {
    RangeFieldInfo info{};
    std::memcpy(&info, reinterpret_cast<const void*>(lparam), sizeof info);
    sent.range_kind = info.kind;
    sent.range_id = info.id;
  }
  W().sent.push_back(sent);
}

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    W() = World{};
    // The tests share one process, so the module state is put back to its initial value before the
    // module is started again.
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    QdTestResetInput();
    QdTestResetMenus();
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
    window_ = Editor();
    SetFocus(window_);
    const std::u16string text = u"alpha beta gamma\r\ndelta epsilon";
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Messages left over from creating and filling the window are handled before the spy goes in.
    QdTestPump();
    QdTestSetMessageSpy(Spy, nullptr);
  }
  // The spy goes first, so that destroying the windows isn't recorded. The children are destroyed
  // before the parent, because destroying the parent would take them along and leave stale handles
  // in the loop. The module is shut down last, when no editor window needs it any more.
  void TearDown() override {
    QdTestSetMessageSpy(nullptr, nullptr);
    for (HWND w : {window_, other_, parent_}) {
      if (w != nullptr) DestroyWindow(w);
    }
    QdTestPump();
    QdTestResetMenus();
    QdTestResetInput();
    qd::ShutdownModule();
  }
  // Shared by window_ and other_, so a second editor reports to the same callback and has the
  // built-in menu switched on too.
  HWND Editor() {
    HWND w = CreateWindowExW(0, u"QD34", u"", WS_CHILD | WS_VISIBLE, 40, 30, 600, 400, parent_, nullptr, nullptr,
                             nullptr);
    EXPECT_NE(w, nullptr);
    SendMessageW(w, QDM_SETNOTIFYCALLBACK, 0, reinterpret_cast<LPARAM>(&OnNotice));
    SetBits(w, kBuiltInMenu, true);
    return w;
  }
  // The instance is locked just for the length of this call, so no lock is held when the test
  // sends its next message.
  static void SetBits(HWND w, uint32_t bits, bool on) {
    qd::LockedInstance instance(w);
    if (on) instance->behaviour_options |= bits;
    else instance->behaviour_options &= ~bits;
  }
  void Select(INT caret, INT anchor) {
    // The caret comes first, the anchor second, so Select(6, 0) is a selection made forwards with
    // the caret at its end.
    const INT range[2] = {caret, anchor};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  }
  // The insertion mark's box at a position, in client pixels (the message answers twips; the
  // window shows at 96 dpi and 100 %, unscrolled).
  RECT BoxOf(INT position) {
#pragma pack(push, 1)
    struct {
      INT position;
      RECT box;
    } request{position, {}};
#pragma pack(pop)
    SendMessageW(window_, QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request));
    const RECT& t = request.box;
    // At 1440 twips and 96 pixels an inch, 15 twips make a pixel: a left edge of 300 twips becomes
    // 20. MulDiv rounds to the nearest pixel.
    return RECT{MulDiv(t.left, 96, 1440), MulDiv(t.top, 96, 1440), MulDiv(t.right, 96, 1440), MulDiv(t.bottom, 96, 1440)};
  }
  // Screen point just right of a position's mark, in the middle of its line (positions of
  // the first line: the box's top and bottom are the line's own).
  POINT ScreenOf(INT position) {
    const RECT box = BoxOf(position);
    // Two pixels to the right keep the point off the mark's own edge, where rounding could put it
    // on the character before.
    POINT p{box.left + 2, (box.top + box.bottom) / 2};
    ClientToScreen(window_, &p);
    return p;
  }
  void RequestAt(POINT screen) {
    // Sent and not posted, so the menu has been tracked and its command carried out on return. A
    // test that wants a choice made or the menu dismissed has to queue that beforehand.
    SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(screen.x, screen.y));
  }
  // The state of the shown item with this id (0 the first submenu item with this text).
  static bool Shown(UINT id, bool* grayed) {
    // Walks through submenu items as well. The grayed flag is written only when the item is found,
    // so check the result before reading it.
    for (UINT i = 0; i < QdTestShownMenuItemCount(); ++i) {
      QD_MENU_ITEM_SHOWN item{};
      QdTestShownMenuItem(i, &item);
      if (item.id == id && !item.submenu) {
        *grayed = (item.state & MFS_GRAYED) != 0;
        return true;
      }
    }
    return false;
  }
  // The tracked menu's own items: command ids, submenus as their title's command (by text
  // order: 3 Paste, 8 Insert), separators 0.
  static std::vector<UINT> TopIds() {
    std::vector<UINT> ids;
    UINT submenus = 0;
    for (UINT i = 0; i < QdTestShownMenuItemCount(); ++i) {
      QD_MENU_ITEM_SHOWN item{};
      QdTestShownMenuItem(i, &item);
      // Items inside the submenus have a depth above 0 and are left out.
      if (item.depth != 0) continue;
      // The first submenu counts as 3 and any later one as 8, so the list is right just for menus
      // where Paste comes before Insert.
      if (item.submenu) ids.push_back(submenus++ == 0 ? 3u : 8u);
      else ids.push_back(item.id);
    }
    return ids;
  }
  static UINT LastContextBits() {
    // Searches from the newest notice back. It also gives 0 when there was none, so a test should
    // establish first that a request was reported.
    for (auto it = W().notices.rbegin(); it != W().notices.rend(); ++it) {
      if (it->code == QDN_CONTEXTMENU) return it->value;
    }
    return 0;
  }
  std::vector<Sent> SentTo(HWND w, UINT first, UINT last) const {
    std::vector<Sent> out;
    for (const Sent& s : W().sent) {
      // Both ends of the range are included; naming the same message twice picks out that one.
      if (s.window == w && s.message >= first && s.message <= last) out.push_back(s);
    }
    return out;
  }
  // Counts over the whole test: the notices are kept even while spying is off.
  int Notices(UINT code) const {
    int n = 0;
    for (const auto& r : W().notices) n += r.code == code;
    return n;
  }

  HWND parent_ = nullptr;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
};

TEST_F(ContextMenuTest, ReadOnlyOrWithoutTheBitTheRequestGoesToTheParentAndNoMenuShows) {
  W().spying = true;
  SetBits(window_, kReadOnly, true);
  RequestAt(ScreenOf(2));
  // The default handling of WM_CONTEXTMENU passes it on to the parent, which shows that the editor
  // left the request alone.
  EXPECT_EQ(SentTo(parent_, WM_CONTEXTMENU, WM_CONTEXTMENU).size(), 1u);
  SetBits(window_, kReadOnly, false);
  // The second half isolates the other condition: read-only is off again, and this time the menu
  // bit is missing.
  SetBits(window_, kBuiltInMenu, false);
  RequestAt(ScreenOf(2));
  EXPECT_EQ(QdTestMenuTrackCount(), 0u);
  EXPECT_EQ(Notices(QDN_CONTEXTMENU), 0);
}

TEST_F(ContextMenuTest, AHostThatTakesTheRequestSuppressesTheMenuAndReadsTheRecord) {
  // The host takes the request over, yet the control still fills its record, which the rest of the
  // test reads.
  W().context_answer = 1;
  const POINT at = ScreenOf(2);
  RequestAt(at);
  EXPECT_EQ(QdTestMenuTrackCount(), 0u);
  ASSERT_EQ(Notices(QDN_CONTEXTMENU), 1);
  // Nothing is selected, so the point counts as outside the selection.
  EXPECT_EQ(LastContextBits() & QDCTX_OUTSIDESELECTION, static_cast<UINT>(QDCTX_OUTSIDESELECTION));

  unsigned char raw[48] = {};
  ASSERT_EQ(SendMessageW(window_, QDM_GETPOPUPSTATE, 0, reinterpret_cast<LPARAM>(raw)), 1);
  ContextMenuRecord record{};
  std::memcpy(&record, raw, sizeof record);
  // Packed fields are read into locals before comparing.
  const HWND window = record.window;
  const INT x = record.x, y = record.y;
  const DWORD bits = record.context_bits;
  const WORD kind = record.window_kind;
  EXPECT_EQ(window, window_);
  EXPECT_EQ(x, at.x);  // screen coordinates in the copy
  EXPECT_EQ(y, at.y);
  EXPECT_EQ(bits & 0x2u, 0x2u);
  EXPECT_EQ(kind, 0);  // a plain editor window, not its own top control

  // Another editor window neither answers the state nor runs the last request's commands.
  other_ = Editor();
  EXPECT_EQ(SendMessageW(other_, QDM_GETPOPUPSTATE, 0, reinterpret_cast<LPARAM>(raw)), 0);
  W().spying = true;
  // Command 2 is Copy. The record names window_ as its owner, so the same command has to stay
  // without effect here and send WM_COPY below.
  SendMessageW(other_, QDM_MENUCOMMAND, 2, 0);
  EXPECT_TRUE(SentTo(other_, WM_COPY, WM_COPY).empty());
  // The window of the request does.
  SendMessageW(window_, QDM_MENUCOMMAND, 2, 0);
  EXPECT_EQ(SentTo(window_, WM_COPY, WM_COPY).size(), 1u);
}

TEST_F(ContextMenuTest, ARightClickOnTheSelectionOffersCutAndCopyAndCopySendsWmCopy) {
  // Selects "alpha " with its blank; the point at position 2 lies within it.
  Select(6, 0);
  QdTestQueueMenuCommand(2);
  W().spying = true;
  RequestAt(ScreenOf(2));
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  // Masking both bits shows that the request is reported as on the selection and not also as
  // outside it.
  EXPECT_EQ(LastContextBits() & 0x3u, static_cast<UINT>(QDCTX_ONSELECTION));
  bool grayed = true;
  ASSERT_TRUE(Shown(1, &grayed));
  EXPECT_FALSE(grayed);
  ASSERT_TRUE(Shown(2, &grayed));
  EXPECT_FALSE(grayed);
  EXPECT_EQ(SentTo(window_, WM_COPY, WM_COPY).size(), 1u);
  // Cut, Copy, the Paste submenu, a separator, the formatting items, then Insert (a comment).
  const std::vector<UINT> expected{1, 2, 3, 0, 4, 5, 6, 7, 0, 8};  // Insert > Comment...
  EXPECT_EQ(TopIds(), expected);
}

TEST_F(ContextMenuTest, ARightClickOutsideTheSelectionMovesTheCaretAndGraysCut) {
  Select(3, 0);
  const POINT at = ScreenOf(12);  // same line, beyond the selection
  QdTestMouseButtonDown(VK_RBUTTON, at.x, at.y);
  QdTestMouseButtonUp(VK_RBUTTON, at.x, at.y);
  QdTestPump();
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  INT sel[2] = {};
  SendMessageW(window_, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(sel));
  EXPECT_EQ(sel[0], sel[1]);  // collapsed where the click was
  // Starts as false, the opposite of what is expected, so the check can't pass on the initial
  // value.
  bool grayed = false;
  ASSERT_TRUE(Shown(1, &grayed));
  EXPECT_TRUE(grayed);
}

TEST_F(ContextMenuTest, AKeyboardRequestOpensBelowTheCaretLineAndRightToLeftAddsItsFlags) {
  Select(3, 3);
  QdTestQueueMenuDismiss();
  // An lparam of -1 is how Windows marks a request from the keyboard: there is no mouse point, and
  // the control has to find one from the caret.
  SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), -1);
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  const RECT box = BoxOf(3);
  POINT expected{box.left, box.bottom};
  ClientToScreen(window_, &expected);
  const POINT shown = QdTestLastMenuPoint();
  // The expected point went through twips and rounding, so a pixel or two of difference is
  // allowed.
  EXPECT_NEAR(shown.x, expected.x, 1);
  EXPECT_NEAR(shown.y, expected.y, 2);
  // With TPM_RETURNCMD the choice comes back as the result of the tracking call, and TPM_NONOTIFY
  // keeps the menu from notifying its owner window, so the control itself turns the id into a
  // message.
  EXPECT_EQ(QdTestLastMenuFlags(), static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY));

  SetBits(window_, kRightToLeft, true);
  QdTestQueueMenuDismiss();
  SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), -1);
  EXPECT_EQ(QdTestLastMenuFlags(), static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LAYOUTRTL | TPM_RIGHTALIGN));
}

// Runs the commands one at a time through QDM_MENUCOMMAND, without a menu, and compares the first
// watched message that reaches the editor. The record is filled from a plain text position, so
// commands that need a field, section, contents table or footnote find no value there.
TEST_F(ContextMenuTest, CommandsSendTheControlsOwnMessages) {
  W().context_answer = 1;  // the request only fills the record
  RequestAt(ScreenOf(2));
  struct Case {
    UINT command;
    // The rows with 0 here are checked for silence, and their wparam and lparam are not looked at.
    UINT message;  // 0: nothing is sent
    WPARAM wparam;
    LPARAM lparam;
  } cases[] = {
      {4, QDM_FONTDIALOG, 255, 0},
      {5, QDM_PARAGRAPHDIALOG, 255, 0},
      {6, QDM_LISTDIALOG, 0, 0},
      {7, QDM_STYLESDIALOG, 0, 0},
      {9, QDM_INSERTTABLEDIALOG, 256, 0},
      {18, QDM_OBJECTATTRIBUTESDIALOG, 0, 0x00FF0000},
      {19, QDM_TABLEATTRDIALOG, 255, 0},
      {21, QDM_PASTEFORMAT, 5, 0},
      {43, QDM_INSERTTABLECOLUMN, 1, 0},
      {44, QDM_INSERTTABLECOLUMN, 2, 0},
      {45, QDM_INSERTTABLEROWS, 1, 1},
      {46, QDM_INSERTTABLEROWS, 2, 1},
      {52, QDM_MERGETABLECELLS, 0, 0},
      {56, QDM_DELETETABLEROWS, 0, 0},
      {57, QDM_DELETETABLECELLS, 0, 0},
      {58, QDM_DELETETABLECELLS, 1, 0},
      {61, QDM_ACTIVATEOBJECT, 0, 1},
      {65, QDM_INSERTTOC, 0, 0},
      {69, QDM_EDITCOMMENT, 0, 0},
      // Submenu titles and commands whose record value is missing send nothing.
      {3, 0, 0, 0},
      {8, 0, 0, 0},
      {12, 0, 0, 0},
      {47, 0, 0, 0},
      {54, 0, 0, 0},
      {30, 0, 0, 0},  // no field id
      {35, 0, 0, 0},  // no section (not in page view)
      {63, 0, 0, 0},  // no table of contents
      {78, 0, 0, 0},  // no footnote
  };
  // Besides the messages expected above, the list holds those that commands 30, 35, 63 and 78
  // would send if they had a value, such as QDM_UPDATETOC for 63. Without them a stray message
  // would pass unnoticed.
  const UINT watched[] = {QDM_FONTDIALOG, QDM_PARAGRAPHDIALOG, QDM_LISTDIALOG, QDM_STYLESDIALOG,
                          QDM_INSERTTABLEDIALOG, QDM_OBJECTATTRIBUTESDIALOG, QDM_TABLEATTRDIALOG, QDM_PASTEFORMAT,
                          QDM_INSERTTABLECOLUMN, QDM_INSERTTABLEROWS, QDM_MERGETABLECELLS, QDM_DELETETABLEROWS,
                          QDM_DELETETABLECELLS, QDM_ACTIVATEOBJECT, QDM_INSERTTOC, QDM_UPDATETOC, QDM_EDITCOMMENT,
                          QDM_PAGENUMBERFIELDDIALOG, QDM_REMOVEHEADERFOOTER, QDM_EDITFOOTNOTE};
  for (const Case& c : cases) {
    W().sent.clear();
    // Spying covers just the one command, and the list was cleared before it, so a message can't
    // be credited to the wrong case.
    W().spying = true;
    SendMessageW(window_, QDM_MENUCOMMAND, c.command, 0);
    W().spying = false;
    std::vector<Sent> seen;
    for (const Sent& s : W().sent) {
      // A command may cause traffic in other windows; what the editor itself receives is what
      // counts.
      if (s.window != window_) continue;
      for (UINT m : watched) {
        if (s.message == m) seen.push_back(s);
      }
    }
    if (c.message == 0) {
      EXPECT_TRUE(seen.empty()) << "command " << c.command;
      continue;
    }
    // Has to be an ASSERT, as the next checks read the first element.
    ASSERT_FALSE(seen.empty()) << "command " << c.command;
    EXPECT_EQ(seen[0].message, c.message) << "command " << c.command;
    EXPECT_EQ(seen[0].wparam, c.wparam) << "command " << c.command;
    EXPECT_EQ(seen[0].lparam, c.lparam) << "command " << c.command;
  }
}

TEST_F(ContextMenuTest, SelectionPopUpsFollowAMouseSelectionAndAContextMenuRequest) {
  {
    // The braces end the lock before the mouse input below reaches the window.
    qd::LockedInstance instance(window_);
    instance->behaviour_options &= ~kBuiltInMenu;
    instance->behaviour_options2 |= 0x8 | 0x10;
  }
  // Both points are worked out before the button goes down, while nothing is selected yet.
  const POINT from = ScreenOf(0);
  const POINT to = ScreenOf(10);
  QdTestMouseButtonDown(VK_LBUTTON, from.x, from.y);
  QdTestMouseMove(to.x, to.y);
  QdTestMouseButtonUp(VK_LBUTTON, to.x, to.y);
  QdTestPump();
  int popups = 0;
  for (const auto& n : W().notices) popups += n.code == QDN_SELECTIONPOPUP;
  // The whole drag reports a single notice, not one for each step of the mouse.
  ASSERT_EQ(popups, 1);
  SelectionPopupRecord record{};
  // A wparam of 1 asks for the selection pop-up's record; 0, as used in the other tests, asks for
  // the context menu's.
  ASSERT_EQ(SendMessageW(window_, QDM_GETPOPUPSTATE, 1, reinterpret_cast<LPARAM>(&record)), 1);
  const WORD kind = record.kind;
  const INT x = record.x;
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(x, to.x);  // screen coordinates in the copy

  // A context-menu request without the built-in menu: kind 2, and no menu.
  RequestAt(ScreenOf(4));
  ASSERT_EQ(SendMessageW(window_, QDM_GETPOPUPSTATE, 1, reinterpret_cast<LPARAM>(&record)), 1);
  const WORD second = record.kind;
  EXPECT_EQ(second, 2);
  EXPECT_EQ(QdTestMenuTrackCount(), 0u);
}

TEST_F(ContextMenuTest, TheHeaderZoneOfAPageWithoutHeaderOffersInsertHeader) {
  // The header zone belongs to a page, so the view is changed first, and the pump lets the new
  // layout settle before its geometry is read.
  ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
  QdTestPump();
  POINT client{};
  {
    qd::LockedInstance instance(window_);
    qd::SectionGeometry g{};
    int32_t line = 0;
    qd::ErrorCode error = qd::kOk;
    ASSERT_NE(qd::GetSectionGeometryAtY(instance.get(), 0, &line, &g, &error), nullptr);
    // Makes sure the zone above the text is tall enough for its middle to lie clearly inside it;
    // otherwise the click could hit the text or the page edge.
    ASSERT_GT(g.text_top - g.page_top, 300);
    // One inch, 1440 twips, in from the page's left edge. Scrolling is taken off before
    // converting, because the geometry is in document coordinates and the point has to be in
    // client pixels.
    client.x = qd::TwipsToPixels(g.page_left + 1440 - instance->scroll_x, 96, instance->zoom);
    // Halfway between the page top and the text top: with 0 and 1440 that is 720 twips, well
    // inside the header zone.
    client.y = qd::TwipsToPixels((g.page_top + g.text_top) / 2 - instance->scroll_y, 96, instance->zoom);
  }
  POINT screen = client;
  ClientToScreen(window_, &screen);
  QdTestQueueMenuCommand(28);
  W().spying = true;
  RequestAt(screen);
  W().spying = false;
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  // Compared as a whole and not masked, so any further bit, such as one for the selection, would
  // fail the test.
  EXPECT_EQ(LastContextBits(), static_cast<UINT>(QDCTX_NOHEADER | QDCTX_HEADERFOOTERZONE));
  const std::vector<UINT> menu{28, 34, 0, 25, 33};  // Insert Header, Format..., Page Margins, Page Frames
  EXPECT_EQ(TopIds(), menu);
  const auto added = SentTo(window_, QDM_ADDHEADERFOOTER, QDM_ADDHEADERFOOTER);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].wparam, 0u);
  EXPECT_EQ(added[0].lparam, 0x10000);
  // Locked after the last message has been sent; the lock then lasts to the end of the test.
  qd::LockedInstance instance(window_);
  EXPECT_NE(instance->active_header_footer, nullptr);  // the new header is being edited
}


TEST_F(ContextMenuTest, InATrackedChangeTheTextMenuEndsWithTheChangeItems) {
  // The user types with change tracking on: the typed text is a tracked insertion.
  const std::u16string user(u"Ann\0", 4);
  // The explicit length of 4 keeps the null written after "Ann", and c_str() adds its own, so the
  // buffer ends in two nulls.
  SendMessageW(window_, QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(user.c_str()));
  SendMessageW(window_, QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  Select(2, 2);
  // Four characters typed at 2 fill 2..6, so the caret set at 4 below stands in the middle of the
  // insertion.
  for (WCHAR c : std::u16string(u"xyzw")) SendMessageW(window_, WM_CHAR, c, 0);
  // The four keystrokes have to join into one tracked change; with one for each character the
  // later checks would concern a single letter.
  ASSERT_EQ(SendMessageW(window_, QDM_GETRANGEFIELDCOUNT, QDRF_TRACKEDCHANGE, 0), 1);
  Select(4, 4);
  // Command 66 is the first of the change's items and accepts the change.
  QdTestQueueMenuCommand(66);
  W().spying = true;
  RequestAt(ScreenOf(4));
  W().spying = false;
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  EXPECT_EQ(LastContextBits() & QDCTX_TRACKEDCHANGE, static_cast<UINT>(QDCTX_TRACKEDCHANGE));
  // Cut, Copy, Paste, a separator, then the change's items: no formatting items.
  const std::vector<UINT> menu{1, 2, 3, 0, 66, 67, 68};
  EXPECT_EQ(TopIds(), menu);
  const auto accepted = SentTo(window_, QDM_ACCEPTCHANGE, QDM_ACCEPTCHANGE);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].wparam, 1u);
  EXPECT_EQ(accepted[0].range_kind, QDRF_TRACKEDCHANGE);
  unsigned char raw[48] = {};
  ASSERT_EQ(SendMessageW(window_, QDM_GETPOPUPSTATE, 0, reinterpret_cast<LPARAM>(raw)), 1);
  ContextMenuRecord record{};
  std::memcpy(&record, raw, sizeof record);
  // The id in the record has to be the one the message carried, which shows that the command acted
  // on the change under the click. The spy copied the message's id while it was being delivered.
  const WORD change_id = record.change_id;
  EXPECT_NE(change_id, 0);
  EXPECT_EQ(accepted[0].range_id, change_id);
}

TEST_F(ContextMenuTest, CommandsWithRecordValuesSendThem) {
  W().context_answer = 1;  // the request only fills the record
  RequestAt(ScreenOf(4));
  // The values a later subsystem finds at the caret, set in the record as it would leave them.
  ContextMenuRecord& record = qd::LastContextMenu();
  // The record is changed in place through the reference, and the values all differ, so a command
  // that took the wrong one would show up in the comparison.
  record.toc_id = 5;
  record.footnote_id = 7;
  record.comment_id = 9;
  record.field_id = 11;
  record.section = 2;
  // The section, 2, goes in the wparam for commands 35 and 36 but in the lparam for 25, 33 and 34.
  // Command 72 sends the comment id 9 with an extra bit set, where 70 sends it bare.
  struct Case {
    UINT command;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;  // -1: a RangeFieldInfo, checked by kind and id
    WORD kind, id;
  } cases[] = {
      {63, QDM_UPDATETOC, 5, 0, 0, 0},  // an update, not a removal
      {62, QDM_INSERTTOC, 0, 0, 0, 0},
      {64, QDM_REMOVERANGEFIELD, 1, -1, QDRF_TOCFIELD, 5},
      {78, QDM_EDITFOOTNOTE, 7, 0, 0, 0},
      {79, QDM_REMOVERANGEFIELD, 1, -1, QDRF_FOOTNOTE, 7},
      {70, QDM_EDITCOMMENT, 9, 0, 0, 0},
      {72, QDM_EDITCOMMENT, 9 | 0x2000000, 0, 0, 0},
      {71, QDM_REMOVERANGEFIELD, 2, -1, QDRF_COMMENT, 9},
      {30, QDM_PAGENUMBERFIELDDIALOG, 11, 0, 0, 0},
      {31, QDM_DELETEFIELD, 11, 1, 0, 0},
      {76, QDM_FORMFIELDDIALOG, 11, 0, 0, 0},
      {35, QDM_REMOVEHEADERFOOTER, 2, 3, 0, 0},
      {36, QDM_REMOVEHEADERFOOTER, 2, 12, 0, 0},
      {25, QDM_PAGESETUPDIALOG, 0, 2, 0, 0},
      {33, QDM_PAGESETUPDIALOG, 3, 2, 0, 0},
      {34, QDM_PAGESETUPDIALOG, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    W().sent.clear();
    W().spying = true;
    SendMessageW(window_, QDM_MENUCOMMAND, c.command, 0);
    W().spying = false;
    // Looks just for the expected message, so others caused by the same command don't disturb the
    // check.
    const auto seen = SentTo(window_, c.message, c.message);
    ASSERT_FALSE(seen.empty()) << "command " << c.command;
    EXPECT_EQ(seen[0].wparam, c.wparam) << "command " << c.command;
    // The address of the structure can't be known beforehand, so -1 stands for "compare the
    // contents the spy copied".
    if (c.lparam == -1) {
      EXPECT_EQ(seen[0].range_kind, c.kind) << "command " << c.command;
      EXPECT_EQ(seen[0].range_id, c.id) << "command " << c.command;
    } else {
      EXPECT_EQ(seen[0].lparam, c.lparam) << "command " << c.command;
    }
    // Updating and removing the table of contents both start from the same id, so the update is
    // also checked for sending no removal.
    if (c.command == 63) {
      EXPECT_TRUE(SentTo(window_, QDM_REMOVERANGEFIELD, QDM_REMOVERANGEFIELD).empty());
    }
  }
}

}  // namespace

namespace {

// Through the loaded module, whose resources hold the item texts and pictures.
class ContextMenuModuleTest : public qdtest::OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    QdTestResetMenus();
    WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x80000; });
    const std::u16string text = u"alpha beta gamma";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SetFocus(editor_);
    QdTestPump();
  }
  // The menu records are cleared before the base class takes the editor down.
  void TearDown() override {
    QdTestResetMenus();
    OneEditorTest::TearDown();
  }
};

TEST_F(ContextMenuModuleTest, ItemsCarryTheirTextsAndEnabledItemsTheirPictures) {
  // Selecting "alpha" enables Cut and Copy, which gives the loop enabled items to find pictures
  // on.
  const INT range[2] = {5, 0};
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  // Counted before the request, as starting values for the checks at the end: whatever the menu
  // creates has to be released by the time it closes.
  const UINT bitmaps_before = QdTestCountGdiObjects(OBJ_BITMAP);
  const UINT menus_before = QdTestCountMenus();
  QdTestQueueMenuDismiss();
  Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor_), -1);  // at the caret
  ASSERT_EQ(QdTestMenuTrackCount(), 1u);
  bool saw_grayed = false;
  for (UINT i = 0; i < QdTestShownMenuItemCount(); ++i) {
    QD_MENU_ITEM_SHOWN item{};
    QdTestShownMenuItem(i, &item);
    // Separators have neither text nor picture and would fail the checks below.
    if (item.type & MFT_SEPARATOR) continue;
    if (item.id == 1) {
      EXPECT_EQ(std::u16string(item.text), u"Cut");
    }
    if (item.id == 2) {
      EXPECT_EQ(std::u16string(item.text), u"Copy");
    }
    if (item.state & MFS_GRAYED) {
      saw_grayed = true;
      EXPECT_EQ(item.unchecked_bitmap, nullptr) << "grayed item " << item.id;
    } else {
      // The check mark is 15 pixels here: pictures come at their own 16-pixel size.
      EXPECT_NE(item.unchecked_bitmap, nullptr) << "item " << item.id;
      EXPECT_EQ(item.bitmap_width, 16) << "item " << item.id;
    }
  }
  // Without a grayed item the loop would never have tested that such items go without a picture.
  EXPECT_TRUE(saw_grayed);
  // The menu, its submenus and the pictures are gone once it has closed.
  EXPECT_EQ(QdTestCountMenus(), menus_before);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_BITMAP), bitmaps_before);
}

}  // namespace
