// Popup menus: building and reading items, and TrackPopupMenu's loop driven by queued
// choices, keys and clicks, with what it shows recorded.
#include <string>
#include <vector>

#include "qdwin/gdi.h"
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

// Fixture that checks for leaked menus: it notes the number of live menus before a test and
// expects the same number after destroying menu_. A menu that a test creates must therefore be
// menu_, hang below it, or be destroyed by the test.
class MenuTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    QdTestResetMenus();
    menus_before_ = QdTestCountMenus();
  }
  void TearDown() override {
    // The check covers tests that have already destroyed the menu as well as tests that made none.
    // Destroying the root takes its submenus along, so one call is enough to get back to the
    // starting count.
    if (IsMenu(menu_)) DestroyMenu(menu_);
    EXPECT_EQ(QdTestCountMenus(), menus_before_) << "a test leaked menus";
    QdTestResetMenus();
    UserTest::TearDown();
  }
  // Cut, a separator, grayed Copy, Paste > (Text, grayed Image, Frame), Delete.
  void Build() {
    menu_ = CreatePopupMenu();
    ASSERT_NE(menu_, nullptr);
    HMENU paste = CreatePopupMenu();
    AppendMenuW(paste, MF_STRING, 21, u"Text");
    AppendMenuW(paste, MF_STRING | MF_GRAYED, 22, u"Image");
    AppendMenuW(paste, MF_STRING, 23, u"Frame");
    AppendMenuW(menu_, MF_STRING, 1, u"Cut");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, 2, u"Copy");
    // From here on paste belongs to menu_ and is destroyed with it, so its handle is not kept. The
    // item takes position 3, which the tests use to fetch the submenu again.
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(paste), u"Paste");
    AppendMenuW(menu_, MF_STRING, 4, u"Delete");
  }
  // With TPM_RETURNCMD the result is the chosen command, or 0 when nothing was picked; without it
  // the result just tells whether tracking succeeded. The menu opens at (300, 200). owner_ stays
  // null in tests that do not look at the owner's messages.
  UINT Track(UINT flags = TPM_RETURNCMD | TPM_NONOTIFY) {
    return static_cast<UINT>(TrackPopupMenu(menu_, flags, 300, 200, 0, owner_, nullptr));
  }
  HMENU menu_ = nullptr;
  HWND owner_ = nullptr;
  UINT menus_before_ = 0;
};

TEST_F(MenuTest, ItemsReadBackWithTheirStatesAndSubmenus) {
  Build();
  EXPECT_EQ(GetMenuItemCount(menu_), 5);
  EXPECT_EQ(GetMenuItemID(menu_, 0), 1u);
  // An item that opens a submenu has no command id, and ~0u, that is -1, says so.
  EXPECT_EQ(GetMenuItemID(menu_, 3), ~0u);
  HMENU paste = GetSubMenu(menu_, 3);
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(GetMenuItemCount(paste), 3);

  WCHAR text[4] = {};
  MENUITEMINFOW info{sizeof(MENUITEMINFOW)};
  info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  info.dwTypeData = text;
  // Going in, cch is the room in characters including the terminator; coming out, it is the length
  // copied. With room for 4, "Image" becomes "Ima" and cch becomes 3.
  info.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(menu_, 22, FALSE, &info));  // found inside the submenu by id
  EXPECT_EQ(info.wID, 22u);
  EXPECT_EQ(info.fState & MFS_GRAYED, static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(std::u16string(text), u"Ima");  // cut to the buffer, terminated
  EXPECT_EQ(info.cch, 3u);

  info.fMask = MIIM_FTYPE;
  // TRUE makes the 1 a position, which is the separator; as a command id it would mean Cut.
  ASSERT_TRUE(GetMenuItemInfoW(menu_, 1, TRUE, &info));
  EXPECT_EQ(info.fType & MFT_SEPARATOR, static_cast<UINT>(MFT_SEPARATOR));
  EXPECT_FALSE(GetMenuItemInfoW(menu_, 99, FALSE, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

  // EnableMenuItem returns the state before the change: grayed at first, then enabled, which is 0.
  // ~0u stands for an item that does not exist.
  EXPECT_EQ(EnableMenuItem(menu_, 2, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu_, 2, MF_GRAYED), 0u);
  EXPECT_EQ(EnableMenuItem(menu_, 99, MF_GRAYED), ~0u);
}

TEST_F(MenuTest, InsertedItemsTakeTheirPlaceAndRadioChecksMove) {
  menu_ = CreatePopupMenu();
  AppendMenuW(menu_, MF_STRING, 10, u"A");
  AppendMenuW(menu_, MF_STRING, 30, u"C");
  WCHAR b[] = u"B";
  MENUITEMINFOW info{sizeof(MENUITEMINFOW)};
  info.fMask = MIIM_ID | MIIM_STRING;
  info.wID = 20;
  info.dwTypeData = b;
  // The new item goes in front of the one at position 1, so C moves on to position 2 and the ids
  // read 10, 20, 30.
  ASSERT_TRUE(InsertMenuItemW(menu_, 1, TRUE, &info));
  EXPECT_EQ(GetMenuItemID(menu_, 1), 20u);
  EXPECT_EQ(GetMenuItemID(menu_, 2), 30u);
  ASSERT_TRUE(CheckMenuRadioItem(menu_, 10, 30, 20, MF_BYCOMMAND));
  // The first call checked id 20. This one names the same three items by position and picks the
  // last, id 30, which must also clear the check on 20.
  ASSERT_TRUE(CheckMenuRadioItem(menu_, 0, 2, 2, MF_BYPOSITION));
  info.fMask = MIIM_STATE | MIIM_FTYPE;
  GetMenuItemInfoW(menu_, 20, FALSE, &info);
  EXPECT_EQ(info.fState & MFS_CHECKED, 0u);
  GetMenuItemInfoW(menu_, 30, FALSE, &info);
  EXPECT_EQ(info.fState & MFS_CHECKED, static_cast<UINT>(MFS_CHECKED));
  EXPECT_EQ(info.fType & MFT_RADIOCHECK, static_cast<UINT>(MFT_RADIOCHECK));
}

TEST_F(MenuTest, DestroyingAMenuTakesItsSubmenusAndStaleHandlesFail) {
  Build();
  // The submenu handle is fetched while the root still exists; afterwards there is no way to ask
  // for it, and the test needs it to see that it died too.
  HMENU paste = GetSubMenu(menu_, 3);
  EXPECT_TRUE(DestroyMenu(menu_));
  EXPECT_FALSE(IsMenu(menu_));
  EXPECT_FALSE(IsMenu(paste));
  EXPECT_FALSE(DestroyMenu(menu_));
  EXPECT_EQ(GetMenuItemCount(menu_), -1);
  EXPECT_FALSE(AppendMenuW(menu_, MF_STRING, 1, u"x"));
  EXPECT_FALSE(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
}

TEST_F(MenuTest, TheShownTreeIsRecordedWithFlagsPointAndOwner) {
  owner_ = TopLevel();
  Build();
  HBITMAP bitmap = CreateBitmap(13, 11, 1, 32, nullptr);
  // The first bitmap is the one for the unchecked state and the null is the checked one, so it is
  // looked for in unchecked_bitmap below.
  ASSERT_TRUE(SetMenuItemBitmaps(menu_, 0, MF_BYPOSITION, bitmap, nullptr));
  // The queued dismissal ends the loop without a pick, so Track returns 0, yet what was shown can
  // still be read afterwards.
  QdTestQueueMenuDismiss();
  EXPECT_EQ(Track(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LAYOUTRTL), 0u);
  EXPECT_EQ(QdTestMenuTrackCount(), 1u);
  EXPECT_EQ(QdTestLastMenuFlags(), static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LAYOUTRTL));
  EXPECT_EQ(QdTestLastMenuPoint().x, 300);
  EXPECT_EQ(QdTestLastMenuPoint().y, 200);
  EXPECT_EQ(QdTestLastMenuOwner(), owner_);
  // Five items of the root and three of the submenu. The record includes the submenu although
  // nothing opened it.
  ASSERT_EQ(QdTestShownMenuItemCount(), 8u);
  struct Row {
    UINT depth, id;
    bool separator, grayed, submenu;
    const char16_t* text;
  };
  // Items are listed depth first, so the submenu's rows follow Paste directly and come before
  // Delete. Paste is recorded with id 0, not with the ~0u that GetMenuItemID gives.
  const Row rows[] = {{0, 1, false, false, false, u"Cut"},   {0, 0, true, false, false, u""},
                      {0, 2, false, true, false, u"Copy"},   {0, 0, false, false, true, u"Paste"},
                      {1, 21, false, false, false, u"Text"}, {1, 22, false, true, false, u"Image"},
                      {1, 23, false, false, false, u"Frame"}, {0, 4, false, false, false, u"Delete"}};
  for (UINT i = 0; i < 8; ++i) {
    QD_MENU_ITEM_SHOWN shown{};
    ASSERT_TRUE(QdTestShownMenuItem(i, &shown));
    EXPECT_EQ(shown.depth, rows[i].depth) << i;
    EXPECT_EQ(shown.id, rows[i].id) << i;
    EXPECT_EQ((shown.type & MFT_SEPARATOR) != 0, rows[i].separator) << i;
    EXPECT_EQ((shown.state & MFS_GRAYED) != 0, rows[i].grayed) << i;
    EXPECT_EQ(shown.submenu != FALSE, rows[i].submenu) << i;
    EXPECT_EQ(std::u16string(shown.text), rows[i].text) << i;
  }
  QD_MENU_ITEM_SHOWN first{};
  QdTestShownMenuItem(0, &first);
  EXPECT_EQ(first.unchecked_bitmap, bitmap);
  EXPECT_EQ(first.bitmap_width, 13);
  EXPECT_EQ(first.bitmap_height, 11);
  // A menu does not own the bitmaps set on its items, so the test deletes this one itself, after
  // the last look at the record.
  DeleteObject(bitmap);
}

TEST_F(MenuTest, QueuedChoicesPickOnlyEnabledItems) {
  Build();
  // A case with a path is chosen by the item texts, joined with '|'; when the path is null the id
  // is used instead. An expected 0 means that no command was picked.
  struct Case {
    const char* name;
    UINT id;
    const char16_t* path;
    UINT expected;
  } cases[] = {
      {"command", 4, nullptr, 4},
      {"command in a submenu", 23, nullptr, 23},
      {"grayed command", 2, nullptr, 0},
      {"grayed command in a submenu", 22, nullptr, 0},
      {"missing command", 77, nullptr, 0},
      {"path", 0, u"Paste|Text", 21},
      {"path to a grayed item", 0, u"Paste|Image", 0},
      {"path ending on a submenu", 0, u"Paste", 0},
      {"path through a plain item", 0, u"Cut|Text", 0},
  };
  for (const Case& c : cases) {
    // One choice is queued for each Track call, as a tracking loop without further input ends at
    // once.
    if (c.path != nullptr) QdTestQueueMenuPath(c.path);
    else QdTestQueueMenuCommand(c.id);
    EXPECT_EQ(Track(), c.expected) << c.name;
  }
  // Nothing queued and no script: dismissed at once.
  EXPECT_EQ(Track(), 0u);
}

struct KeyScript {
  std::vector<UINT> keys;
};

// Menu script that injects the whole key list in one go, for the tracking loop to work through.
// The context must point to a KeyScript that outlives the Track call.
void PressKeys(HMENU, void* context) {
  for (UINT key : static_cast<KeyScript*>(context)->keys) QdTestKeyPress(key);
}

TEST_F(MenuTest, KeysSkipSeparatorsAndGrayedItemsAndWalkSubmenus) {
  owner_ = TopLevel();
  // Injected keys go to the focus window. With the focus on the owner, the last check can show
  // that the menu loop took them first.
  SetFocus(owner_);
  Build();
  // In the second case, two Downs go from Cut past the separator and the grayed Copy to Paste; the
  // first Return opens the submenu with Text selected and the second picks it, giving 21. In the
  // "left" case, closing the submenu leaves Paste selected, so one more Down reaches Delete, 4.
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    UINT expected;
  } cases[] = {
      {"down picks the first", {VK_DOWN, VK_RETURN}, 1},
      {"down skips separator and grayed", {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, 21},
      {"up wraps to the last", {VK_UP, VK_RETURN}, 4},
      {"right opens, down skips grayed", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 23},
      {"left closes the submenu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 4},
      {"escape closes one level, then the menu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE, VK_RETURN}, 0},
      {"enter on nothing", {VK_RETURN}, 0},
  };
  for (const Case& c : cases) {
    KeyScript script{c.keys};
    QdTestSetMenuScript(PressKeys, &script);
    EXPECT_EQ(Track(), c.expected) << c.name;
  }
  // The menu had the keys: the owner saw none of them.
  EXPECT_TRUE(Rec().MessagesOf(owner_, {WM_KEYDOWN, WM_CHAR}).empty());
}

struct ClickScript {
  int item;         // position in the tracked menu
  int sub_item;     // then in its submenu, -1 none
  bool outside;
};

// Menu script that clicks an item at the place where it is shown, or presses outside the menu. It
// asks for the rectangle while the menu is being tracked, so the test does not depend on item
// heights or fonts.
void Click(HMENU menu, void* context) {
  const auto* script = static_cast<ClickScript*>(context);
  RECT r{};
  if (script->outside) {
    // The menu opens at (300, 200), so this point is well clear of it. The press alone is enough
    // to dismiss; no release is injected.
    QdTestMouseButtonDown(VK_LBUTTON, 5, 5);
    return;
  }
  ASSERT_TRUE(GetMenuItemRect(nullptr, menu, static_cast<UINT>(script->item), &r));
  // Three pixels in from the corner keeps the click inside the item and off its edge.
  QdTestMouseButtonDown(VK_LBUTTON, r.left + 3, r.top + 3);
  QdTestMouseButtonUp(VK_LBUTTON, r.left + 3, r.top + 3);
  if (script->sub_item < 0) return;
  // The submenu opens as the loop takes the press; its rectangles exist from then on.
  QdTestSetMenuScript(nullptr, nullptr);
  QdTestPump();
}

TEST_F(MenuTest, ClicksPickItemsAndAClickOutsideDismisses) {
  // The owner covers the opening point of the menu as well as (5, 5), so the outside click lands
  // on a window of the test.
  owner_ = TopLevel(0, 0, 1000, 700);
  Build();
  ClickScript cut{0, -1, false};
  QdTestSetMenuScript(Click, &cut);
  EXPECT_EQ(Track(), 1u);
  // Position 2 is the grayed Copy: clicking it yields no command, just as choosing it by id does.
  ClickScript grayed{2, -1, false};
  QdTestSetMenuScript(Click, &grayed);
  EXPECT_EQ(Track(), 0u);
  ClickScript outside{0, -1, true};
  QdTestSetMenuScript(Click, &outside);
  EXPECT_EQ(Track(), 0u);
}

TEST_F(MenuTest, WithoutReturnCmdThePickReachesTheOwnerAsACommand) {
  owner_ = TopLevel();
  Build();
  QdTestQueueMenuCommand(4);
  EXPECT_TRUE(Track(0));
  // The command is collected after pumping, since TrackPopupMenu posts WM_COMMAND to the owner's
  // queue.
  QdTestPump();
  const auto commands = Rec().Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam, 4u);
  const auto seen = Rec().MessagesOf(owner_, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
  EXPECT_EQ(seen, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  ClearLog();
  QdTestQueueMenuCommand(4);
  // TPM_NONOTIFY silences the loop messages and the command alike. The return value is still true,
  // so the pick itself is lost to the caller in this combination.
  EXPECT_TRUE(Track(TPM_NONOTIFY));
  QdTestPump();
  EXPECT_TRUE(Rec().MessagesOf(owner_, {WM_COMMAND, WM_ENTERMENULOOP}).empty());
}

// Runs as a menu script, inside the tracking loop, which is when EndMenu has a menu to end.
void EndAtOnce(HMENU, void*) { EndMenu(); }

TEST_F(MenuTest, EndMenuDismisses) {
  Build();
  QdTestSetMenuScript(EndAtOnce, nullptr);
  EXPECT_EQ(Track(), 0u);
  EXPECT_FALSE(EndMenu());  // nothing tracked any more
}

}  // namespace
}  // namespace qdtest
