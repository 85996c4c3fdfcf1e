// The standard and common controls: state, notifications and geometry as dialogs and the
// hosted-dialog drawing read them.
#include <algorithm>
#include <vector>

#include "qdwin/controls.h"
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

// Runs each control under one top-level parent and drives it with sent messages instead of real
// input. Results are read back in two ways: by querying the control's state, and from the
// WM_COMMAND, WM_VSCROLL or WM_NOTIFY messages that the recorder logged for the parent or passed
// to a handler. The log keeps growing within a test, so a test clears it before an action whose
// notifications it compares exactly, unless that control has sent none yet.
class Controls : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    parent_ = TopLevel();
  }
  HWND Make(const WCHAR* cls, DWORD style, int id, RECT r = {10, 10, 110, 34}, const WCHAR* text = u"") {
    // For a child window the menu argument carries the control's id, which comes back in its
    // notifications.
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                nullptr);
    created_.insert(created_.begin(), hwnd);  // controls before their parent
    return hwnd;
  }
  // The WM_COMMAND notification codes the parent received from the control.
  std::vector<UINT> Codes(HWND control) {
    std::vector<UINT> codes;
    for (const Received& r : Rec().Of(WM_COMMAND)) {
      // A control's WM_COMMAND holds its handle in lparam and the notification code in the high
      // word of wparam. Matching the handle keeps other controls of the same parent out of the
      // result.
      if (r.hwnd == parent_ && reinterpret_cast<HWND>(r.lparam) == control) codes.push_back(HIWORD(r.wparam));
    }
    return codes;
  }
  // The point is in the control's own client coordinates. Both messages are handled before this
  // returns, so the caller can check state at once.
  static void Click(HWND control, int x, int y) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  HWND parent_ = nullptr;
};

TEST_F(Controls, ButtonsPushCheckAndCycle) {
  HWND push = Make(u"Button", BS_PUSHBUTTON, 1);
  SendMessageW(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_NE(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "pushed while held";
  // The button is 100 wide, so x = 500 lies well outside it while the mouse button is still held.
  SendMessageW(push, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));
  EXPECT_EQ(SendMessageW(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "released outside: not pushed";
  SendMessageW(push, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_TRUE(Codes(push).empty()) << "no click when let go outside";
  Click(push, 5, 5);
  // The log was not cleared, so this also proves that the abandoned press added no code of its
  // own.
  EXPECT_EQ(Codes(push), std::vector<UINT>{BN_CLICKED});

  HWND three = Make(u"Button", BS_AUTO3STATE, 2, {10, 40, 110, 60});
  std::vector<LRESULT> states;
  for (int i = 0; i < 3; ++i) {
    SendMessageW(three, BM_CLICK, 0, 0);
    states.push_back(SendMessageW(three, BM_GETCHECK, 0, 0));
  }
  // Each click moves one state on, and the third brings the button back to unchecked.
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  HWND box = Make(u"Button", BS_AUTOCHECKBOX, 3, {10, 70, 110, 90});
  SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED) << "a two-state box has no third state";
  HWND group = Make(u"Button", BS_GROUPBOX, 4, {120, 10, 200, 90}, u"Group");
  EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(Controls, RadioButtonsOfAGroupExcludeEachOther) {
  HWND a = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 1, {10, 10, 100, 20});
  // Without WS_GROUP this button joins the group that the first one opens; the next WS_GROUP
  // starts another group.
  HWND b = Make(u"Button", BS_AUTORADIOBUTTON, 2, {10, 25, 100, 35});
  HWND c = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 3, {10, 40, 100, 50});
  // Checked first, so that the clicks in the other group have something to disturb.
  SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(a, BM_CLICK, 0, 0);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its check";
}

TEST_F(Controls, EditsChangeOnSetTextAndKeepTheirSelection) {
  HWND edit = Make(u"Edit", ES_AUTOHSCROLL, 5);
  ClearLog();
  SetWindowTextW(edit, u"hello");
  EXPECT_EQ(Codes(edit), (std::vector<UINT>{EN_UPDATE, EN_CHANGE})) << "WM_SETTEXT sends EN_CHANGE";
  // The range is half open: 1 to 3 covers "el", and typing X over it turns "hello" into "hXlo".
  SendMessageW(edit, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  SendMessageW(edit, WM_CHAR, u'X', 1);
  WCHAR text[16];
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"hXlo") << "typing replaces the selection";
  // Character 8 is backspace. It removes the X just typed and leaves "hlo", which is why selecting
  // everything ends at 3 below.
  SendMessageW(edit, WM_CHAR, 8, 1);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 3u) << "-1 selects to the end";
  // With three characters present, a limit of 4 leaves room for the a and turns the b away.
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  SendMessageW(edit, WM_CHAR, u'a', 1);
  SendMessageW(edit, WM_CHAR, u'b', 1);
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"hloa") << "the limit holds";
  HWND password = Make(u"Edit", ES_PASSWORD, 6, {10, 40, 110, 60});
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  // The control is 100 by 24 without a border, so a margin of one pixel gives left 1 and bottom 24
  // - 1 = 23.
  EXPECT_EQ(format.left, 1);
  EXPECT_EQ(format.bottom, 23);
  // This flag tells a dialog that the control understands EM_SETSEL, so its text can be selected
  // when focus arrives by keyboard.
  EXPECT_NE(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, 0);
}

TEST_F(Controls, StaticsAreTransparentToTheMouse) {
  HWND label = Make(u"Static", SS_LEFT, 7, {10, 10, 110, 30}, u"Label");
  EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // The point lies inside the label's rectangle, so the parent is found only because the label
  // answers HTTRANSPARENT.
  EXPECT_EQ(RealChildWindowFromPoint(parent_, POINT{20, 20}), parent_) << "the point falls through to the parent";
  HWND notify = Make(u"Static", SS_LEFT | SS_NOTIFY, 8, {10, 40, 110, 60}, u"Click");
  EXPECT_EQ(RealChildWindowFromPoint(parent_, POINT{20, 50}), notify);
  SendMessageW(notify, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // SS_NOTIFY makes the static take the mouse, and the press alone already notifies.
  EXPECT_EQ(Codes(notify), std::vector<UINT>{STN_CLICKED});
}

TEST_F(Controls, ComboBoxesDropARealListWindow) {
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 9, {10, 10, 160, 200});
  for (const char16_t* item : {u"pear", u"apple", u"fig"}) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  WCHAR text[16];
  SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"apple") << "sorted";
  ClearLog();
  // Sorting gives apple 0, fig 1 and pear 2, so index 2 is pear although it was added first.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  EXPECT_TRUE(Codes(combo).empty()) << "CB_SETCURSEL notifies nothing";
  GetWindowTextW(combo, text, 16);
  EXPECT_EQ(std::u16string(text), u"pear");
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  ASSERT_NE(info.hwndList, nullptr);
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  RECT field;
  GetWindowRect(combo, &field);
  // The window was created 190 high, but that height includes room for the dropped list; closed,
  // it shrinks to the field.
  EXPECT_LT(field.bottom - field.top, 190) << "the window is as high as its field";
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  EXPECT_EQ(list.top, field.bottom) << "the list hangs under the field";
  // Drops what opening the list sent, so that only the codes of the choice are compared.
  ClearLog();
  const LRESULT height = SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0);
  // One and a half rows down is the middle of the second row, whatever the item height: with 16 it
  // is y = 24. That picks index 1, fig.
  Click(info.hwndList, 5, static_cast<int>(height + height / 2));
  EXPECT_EQ(Codes(combo), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  HWND editable = Make(u"ComboBox", CBS_DROPDOWN, 10, {10, 100, 160, 200});
  COMBOBOXINFO edit_info{};
  edit_info.cbSize = sizeof(edit_info);
  GetComboBoxInfo(editable, &edit_info);
  // A CBS_DROPDOWN combo has a separate edit window for its field, and typing must go to that
  // window.
  ASSERT_NE(edit_info.hwndItem, editable);
  ClearLog();
  SendMessageW(edit_info.hwndItem, WM_CHAR, u'x', 1);
  // The edit notifies the combo, which passes the news to its own parent under its own handle and
  // with CBN codes.
  EXPECT_EQ(Codes(editable), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
}

TEST_F(Controls, ListBoxesNotifyOnlyTheUsersChoice) {
  HWND list = Make(u"ListBox", LBS_NOTIFY | WS_VSCROLL, 11, {10, 10, 110, 60});
  for (int i = 0; i < 10; ++i) {
    const std::u16string item = u"item " + std::u16string(1, static_cast<char16_t>(u'0' + i));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  ClearLog();
  SendMessageW(list, LB_SETCURSEL, 9, 0);
  EXPECT_TRUE(Codes(list).empty());
  // The box is 50 high and cannot show ten items, so selecting the last must move the top index.
  EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "the selection is scrolled into view";
  // Back to the top, so that the click at y = 2 lands on item 0.
  SendMessageW(list, LB_SETTOPINDEX, 0, 0);
  Click(list, 5, 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  const std::vector<UINT> codes = Codes(list);
  // Counts one code instead of comparing the whole list, because a click may also bring others,
  // such as focus notifications.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), static_cast<UINT>(LBN_SELCHANGE)), 1);
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetScrollBarInfo(list, OBJID_VSCROLL, &info));
  EXPECT_GT(info.xyThumbBottom, info.xyThumbTop);
  EXPECT_EQ(info.xyThumbTop, info.dxyLineButton) << "at the top the thumb follows the up arrow";
}

TEST_F(Controls, ScrollBarControlsReportTheirGeometryAndScrollTheirParent) {
  HWND bar = Make(u"ScrollBar", SBS_VERT, 12, {10, 10, 27, 210});
  // Minimum 0 and maximum 99 make 100 units, since both ends count; the page is 10 and the
  // position 45.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 45, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, &info));
  EXPECT_EQ(info.rcScrollBar.bottom - info.rcScrollBar.top, 200);
  EXPECT_EQ(info.dxyLineButton, 17);
  const int track = 200 - 2 * 17;
  // The thumb takes the page's share of the track between the arrows: 166 * 10 / 100 = 16.6, which
  // MulDiv rounds to 17.
  EXPECT_EQ(info.xyThumbBottom - info.xyThumbTop, MulDiv(track, 10, 100));
  ClearLog();
  Click(bar, 5, 2);
  const std::vector<Received> scrolls = Rec().Of(WM_VSCROLL);
  ASSERT_FALSE(scrolls.empty());
  // Only the first message is checked, since a click may also end with SB_ENDSCROLL. At y = 2 it
  // falls in the up arrow, which is 17 high.
  EXPECT_EQ(LOWORD(scrolls[0].wparam), SB_LINEUP);
  // A scroll bar control names itself in lparam; a window's own scroll bar leaves it null.
  EXPECT_EQ(reinterpret_cast<HWND>(scrolls[0].lparam), bar);
  EXPECT_EQ(GetWindowLongW(parent_, GWL_STYLE) & WS_VSCROLL, 0) << "SB_CTL changes no window style";
}

TEST_F(Controls, TabsAdjustBothWaysAndMayBeRefused) {
  HWND tabs = Make(WC_TABCONTROLW, WS_TABSTOP, 300, {10, 10, 310, 210});
  for (const char16_t* name : {u"First", u"Second"}) {
    WCHAR text[16];
    // The copy writes no terminator, so the next line adds one; stopping at 15 keeps the last
    // element free for it.
    std::u16string(name).copy(text, 15);
    text[std::u16string(name).size()] = 0;
    TCITEMW item{TCIF_TEXT, 0, 0, text, 0, 0, 0};
    // Index 9 is past the end, so each tab is appended; the checks below need them at 0 and 1.
    SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
  }
  RECT r{0, 0, 300, 200};
  // FALSE turns the control's window rectangle into the area for page content, and TRUE goes back
  // from content to window.
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_GT(r.top, 0);
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200) << "the two directions are inverse";
  RECT second{};
  SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  LRESULT refuse = 1;
  std::vector<UINT> codes;
  Rec().handlers[WM_NOTIFY] = [&](HWND, UINT, WPARAM, LPARAM lparam) {
    const UINT code = reinterpret_cast<const NMHDR*>(lparam)->code;
    codes.push_back(code);
    // A nonzero answer to TCN_SELCHANGING keeps the current tab. The variable is captured by
    // reference, so the test can switch from refusing to allowing without a new handler.
    return code == TCN_SELCHANGING ? refuse : 0;
  };
  Click(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0) << "refused";
  refuse = 0;
  codes.clear();
  Click(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  TCHITTESTINFO hit{{second.left + 1, second.top + 1}, 0};
  EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
}

TEST_F(Controls, UpDownsMoveByTheDeltaTheParentLeaves) {
  HWND buddy = Make(u"Edit", 0, 13, {10, 10, 60, 30});
  // UDS_AUTOBUDDY takes the window just before it in z-order, so the edit has to be created
  // immediately ahead of the up-down.
  HWND updown = Make(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 14, {60, 10, 76, 30});
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)), buddy);
  SendMessageW(updown, UDM_SETRANGE32, 0, 50);
  SendMessageW(updown, UDM_SETPOS32, 0, 10);
  int rewrite = 7;
  Rec().handlers[WM_NOTIFY] = [&](HWND, UINT, WPARAM, LPARAM lparam) -> LRESULT {
    auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
    if (change->hdr.code != UDN_DELTAPOS) return 0;
    EXPECT_EQ(change->iDelta, 1);
    // The control reads the delta back after the parent returns, so 10 + 7 gives 17 instead of 11.
    change->iDelta = rewrite;
    return 0;
  };
  Click(updown, 8, 2);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 17) << "the rewritten delta";
  WCHAR text[16];
  GetWindowTextW(buddy, text, 16);
  EXPECT_EQ(std::u16string(text), u"17");
  // 17 + 100 = 117 is beyond the range and stops at its upper end, 50.
  rewrite = 100;
  Click(updown, 8, 2);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 50) << "limited to the range";
  Rec().handlers[WM_NOTIFY] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; };
  // The control is 20 high, so y = 18 is in the lower arrow. A step down from 50 is within the
  // range, so only the refusal can hold the position.
  Click(updown, 8, 18);
  EXPECT_EQ(SendMessageW(updown, UDM_GETPOS32, 0, 0), 50) << "a nonzero answer refuses";
}

TEST_F(Controls, MonthCalendarsChooseADayAndTellTheParent) {
  HWND calendar = Make(MONTHCAL_CLASSW, MCS_NOTODAY, 16, {0, 0, 300, 300});
  SYSTEMTIME got{};
  EXPECT_FALSE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got))) << "a new calendar has no day";
  RECT need{};
  ASSERT_TRUE(SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need)));
  EXPECT_GT(need.right, 0);
  EXPECT_GT(need.bottom, need.right / 2) << "a title, a weekday row and six weeks";
  HWND with_today = Make(MONTHCAL_CLASSW, 0, 17, {0, 0, 300, 300});
  RECT taller{};
  SendMessageW(with_today, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&taller));
  EXPECT_GT(taller.bottom, need.bottom) << "the today line";

  // The third field of SYSTEMTIME is the weekday and the fourth the day, so this is 29 February of
  // a year that is not a leap year.
  SYSTEMTIME bad{2023, 2, 0, 29};
  EXPECT_FALSE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)));
  SYSTEMTIME march{2024, 3, 0, 1};  // a Friday
  ASSERT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&march)));
  ASSERT_TRUE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got)));
  // The weekday was passed in as 0 and comes back as 5, so the calendar works it out from the
  // date.
  EXPECT_EQ(std::vector<int>({got.wYear, got.wMonth, got.wDay, got.wDayOfWeek}), std::vector<int>({2024, 3, 1, 5}));

  std::vector<std::pair<UINT, int>> told;
  Rec().handlers[WM_NOTIFY] = [&](HWND, UINT, WPARAM id, LPARAM lparam) -> LRESULT {
    const auto* change = reinterpret_cast<const NMSELCHANGE*>(lparam);
    EXPECT_EQ(id, 16u);
    EXPECT_EQ(change->nmhdr.hwndFrom, calendar);
    // Packs month and day into one number: 10 March becomes 310.
    told.emplace_back(change->nmhdr.code, change->stSelStart.wMonth * 100 + change->stSelStart.wDay);
    return 0;
  };
  // The grid starts on Sunday 2024-02-25: the first cell of the third week is 2024-03-10.
  // The minimum size is four pixels of margin around seven columns and, of a line height h
  // each, a title (h + 8), a weekday row and six weeks (h + 4).
  const int cell_width = (need.right - 8) / 7;
  // The parts add up to 8h + 44, so this recovers h and adds 4 for a week row. A height of 172
  // gives h = 16 and rows of 20.
  const int week_height = (need.bottom - 44) / 8 + 4;
  const int grid_bottom = need.bottom - 4;
  // Counts rows up from the bottom of the grid: three whole rows and a half reach the middle of
  // the third of six weeks. With rows of 20 and a grid bottom of 168, y is 98.
  Click(calendar, 4 + cell_width / 2, grid_bottom - 3 * week_height - week_height / 2);
  EXPECT_EQ(told, (std::vector<std::pair<UINT, int>>{{MCN_SELCHANGE, 310}, {MCN_SELECT, 310}}));
  told.clear();
  Click(calendar, 4 + cell_width / 2, grid_bottom - 6 * week_height + week_height / 2);
  // Only the last notification is compared; it is the one that settles the choice.
  EXPECT_EQ(told.back(), (std::pair<UINT, int>{MCN_SELECT, 225})) << "a day of the month before";
  told.clear();
  SendMessageW(calendar, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(calendar, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(calendar, WM_KEYDOWN, VK_RETURN, 0);
  // The keys go on from 25 February: right gives the 26th, and down adds seven days, which in a
  // leap year is 4 March. Moving only changes the selection; Enter confirms it.
  EXPECT_EQ(told, (std::vector<std::pair<UINT, int>>{{MCN_SELCHANGE, 226}, {MCN_SELCHANGE, 304}, {MCN_SELECT, 304}}));
}

TEST_F(Controls, TheMessageSpySeesSentAndDispatchedMessages) {
  HWND button = Make(u"Button", BS_PUSHBUTTON, 15);
  std::vector<UINT> seen;
  // The spy's lambda captures nothing, so the window to watch and the list to fill travel through
  // the context pointer.
  std::pair<HWND, std::vector<UINT>*> watched(button, &seen);
  QdTestSetMessageSpy(
      [](HWND hwnd, UINT message, WPARAM, LPARAM, void* context) {
        auto* list = static_cast<std::pair<HWND, std::vector<UINT>*>*>(context);
        if (hwnd == list->first) list->second->push_back(message);
      },
      &watched);
  SendMessageW(button, WM_USER + 5, 0, 0);
  PostMessageW(button, WM_USER + 6, 0, 0);
  // The posted message waits in the queue and reaches the spy only once it is dispatched here.
  QdTestPump();
  // The context points at locals of this test, so the spy has to be removed before they go out of
  // scope.
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_NE(std::find(seen.begin(), seen.end(), WM_USER + 5), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), WM_USER + 6), seen.end());
}

}  // namespace
}  // namespace qdtest
