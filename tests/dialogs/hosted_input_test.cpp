// Relayed input that the colour chooser does not show: scroll bars driven directly, the
// caret state, focus requests and the wheel; and the chooser's grids at their edges.
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/hosted_state.h"
#include "dialogs/open_dialog.h"

namespace dialogtest {
namespace {

// Tests relayed input by sending the dialog numbered messages, as a host would, and checking which
// notifications, focus changes and records come out. InputProc offers each message to the hosted
// layer first and logs the scroll requests that come back from the bar, so Scrolls() links the
// dialog procedure to the test bodies. HostedInput builds a dialog with a scroll bar, an edit and
// a list for each test; InDialog and Relay turn a point in a control into a message to the dialog.
// The grid test at the end opens the real colour chooser instead and clicks its cells directly.
constexpr int kBar = 21, kEdit = 22, kList = 23;

// Lives in a function-local static because a dialog procedure has no access to the fixture. It
// outlasts a single test, so SetUp has to clear it.
std::vector<std::pair<WORD, int>>& Scrolls() {
  static std::vector<std::pair<WORD, int>> scrolls;
  return scrolls;
}

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  INT_PTR handled = FALSE;
  // The hosted layer must see the message first. Once it reports the message as taken, its own
  // answer has to go back unchanged, since the tests check those return values.
  if (qd::PassHostedDialogMessage(dialog, message, wparam, lparam, 0, &handled)) return handled;
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_VSCROLL && reinterpret_cast<HWND>(lparam) == GetDlgItem(dialog, kBar)) {
    // The position travels in the high word as 16 bits; the cast to SHORT keeps a negative one
    // negative instead of turning -1 into 65535.
    Scrolls().push_back({LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam))});
    return TRUE;
  }
  // The answer is dropped on purpose: returning FALSE afterwards lets the dialog manager do its
  // own work for WM_DESTROY as well.
  if (message == WM_DESTROY) (void)qd::HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
  return FALSE;
}

// The caret record's fields, out of the packed record.
struct Caret {
  int x, y;
  uint32_t focused, visible, width, height;
};

// Copies the bytes out rather than casting the pointer, because the buffer has no guaranteed
// alignment and the EXPECT macros bind references, which packed fields do not allow. The buffer
// must hold at least sizeof(qd::HostCaretState) bytes.
Caret Unpack(const BYTE* record) {
  qd::HostCaretState state;
  std::memcpy(&state, record, sizeof(state));
  return Caret{state.x, state.y, state.focused, state.visible, state.width, state.height};
}

class HostedInput : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Scrolls().clear();
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 150, u"Input");
    t.Item(kBar, u"ScrollBar", SBS_VERT, 5, 5, 10, 100)
        .Item(kEdit, u"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 30, 5, 80, 12, u"abcdef")
        .Item(kList, u"ListBox", WS_VSCROLL | WS_TABSTOP, 30, 30, 80, 40);
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, InputProc, 0);
    ASSERT_NE(dialog_, nullptr);
    // Shows the dialog without activating it.
    ShowWindow(dialog_, SW_SHOWNA);
    bar_ = GetDlgItem(dialog_, kBar);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  // Relayed mouse messages carry client coordinates of the dialog, not of the control under the
  // point, so a point is taken through the screen from one to the other.
  POINT InDialog(HWND control, int x, int y) {
    POINT p{x, y};
    ClientToScreen(control, &p);
    ScreenToClient(dialog_, &p);
    return p;
  }
  // Sends MK_LBUTTON with the release too, so the tests that use it do not depend on the button
  // state in wparam. MAKELPARAM keeps 16 bits of each coordinate.
  LRESULT Relay(UINT message, POINT p) { return SendMessageW(dialog_, message, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  HWND dialog_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(HostedInput, ScrollBarsAreDrivenDirectly) {
  // A range of 0 to 99 with a page of 10 at position 0 puts the thumb at the top of its track and
  // leaves free shaft below it for the page click.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  // OBJID_CLIENT asks about a scroll bar control itself rather than a window's built-in bar. The
  // thumb edges in the answer count from the top of the bar, which lets the test use them as
  // control coordinates.
  GetScrollBarInfo(bar_, OBJID_CLIENT, &info);
  const int height = info.rcScrollBar.bottom - info.rcScrollBar.top;
  Relay(2067, InDialog(bar_, 2, 1));
  Relay(2066, InDialog(bar_, 2, 1));
  Relay(2067, InDialog(bar_, 2, height - 1));
  Relay(2066, InDialog(bar_, 2, height - 1));
  // Two pixels above the lower arrow lies in the shaft under the thumb, so this press means a page
  // down.
  Relay(2067, InDialog(bar_, 2, height - info.dxyLineButton - 2));
  Relay(2066, InDialog(bar_, 2, height - info.dxyLineButton - 2));
  // Three presses with their releases give exactly three entries, so a release must add no
  // SB_ENDSCROLL. InputProc never moves the bar, which keeps the geometry read above valid for the
  // drag below.
  ASSERT_EQ(Scrolls().size(), 3u);
  EXPECT_EQ(Scrolls()[0].first, SB_LINEUP);
  EXPECT_EQ(Scrolls()[1].first, SB_LINEDOWN);
  EXPECT_EQ(Scrolls()[2].first, SB_PAGEDOWN);
  EXPECT_EQ(GetFocus(), bar_) << "a scroll bar control takes the focus";
  Scrolls().clear();
  const int thumb = (info.xyThumbTop + info.xyThumbBottom) / 2;
  Relay(2067, InDialog(bar_, 2, thumb));
  // The grab offset is the distance from the thumb's top edge to the pressed point. Keeping it
  // stops the thumb from jumping so that its edge sits under the pointer.
  EXPECT_EQ(qd::ThumbGrabOffset(), thumb - info.xyThumbTop);
  Relay(2068, InDialog(bar_, 2, thumb + 40));
  Relay(2066, InDialog(bar_, 2, thumb + 40));
  EXPECT_EQ(qd::ThumbGrabOffset(), -1) << "let go";
  ASSERT_EQ(Scrolls().size(), 2u);
  EXPECT_EQ(Scrolls()[0].first, SB_THUMBPOSITION);
  // The way the thumb's top edge can travel: the bar without its two arrows and without the
  // thumb's own length.
  const int track = height - 2 * info.dxyLineButton - (info.xyThumbBottom - info.xyThumbTop);
  // Takes the pointer, less the grab offset and the upper arrow, as the thumb's distance along the
  // track. The thumb starts right under the arrow, so this is 40 pixels; on a track of 120 the
  // position would be 99 * 40 / 120 = 33. The scale is the whole range of 99, not 90, the last
  // position a page of 10 allows.
  EXPECT_EQ(Scrolls()[0].second, MulDiv(99, thumb + 40 - (thumb - info.xyThumbTop) - info.dxyLineButton, track));
}

TEST_F(HostedInput, AThumbThatFillsItsTrackSendsNothing) {
  // Ten positions and a page of ten leave 9 - 10 + 1 = 0 as the only position, so the thumb has no
  // way to travel and the formula of the drag would divide by zero.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 10, 0, 0};
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  GetScrollBarInfo(bar_, OBJID_CLIENT, &info);
  const int thumb = (info.xyThumbTop + info.xyThumbBottom) / 2;
  Relay(2067, InDialog(bar_, 2, thumb));
  Relay(2068, InDialog(bar_, 2, thumb + 10));
  Relay(2066, InDialog(bar_, 2, thumb + 10));
  EXPECT_TRUE(Scrolls().empty()) << "no division by an empty track, no position";
}

TEST_F(HostedInput, CaretStateFollowsTheFocusedEdit) {
  HWND edit = GetDlgItem(dialog_, kEdit);
  BYTE record[30];
  // The fill makes untouched bytes recognisable: the first byte must still be 0xAB after the call,
  // while the caret fields behind it are overwritten even when no edit has the focus.
  std::fill(record, record + 30, BYTE{0xAB});
  SetFocus(nullptr);
  SendMessageW(dialog_, 2065, 0, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(record[0], 0xAB) << "the host's two bytes stay";
  Caret state = Unpack(record);
  EXPECT_EQ(state.focused, 0u) << "no focused edit: an empty record";
  // Request 1 gives the focus to the window in lparam. It works here because SetFocus(nullptr)
  // left no window focused; FocusRequestsAndTheWheel shows the other case.
  SendMessageW(dialog_, 2071, 1, reinterpret_cast<LPARAM>(edit));
  ASSERT_EQ(GetFocus(), edit);
  // An empty selection at 3 puts the caret behind "abc", which is why x must lie to the right of
  // the formatting rectangle while y stays at its top.
  SendMessageW(edit, EM_SETSEL, 3, 3);
  SendMessageW(dialog_, 2065, 0, reinterpret_cast<LPARAM>(record));
  state = Unpack(record);
  EXPECT_EQ(state.focused, 1u);
  EXPECT_EQ(state.visible, 1u);
  EXPECT_EQ(state.width, 1u);
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(state.height, static_cast<uint32_t>(format.bottom - format.top));
  const POINT origin = InDialog(edit, format.left, format.top);
  EXPECT_GT(state.x, origin.x) << "after three characters";
  EXPECT_EQ(state.y, origin.y);
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(dialog_, 2065, 0, reinterpret_cast<LPARAM>(record));
  state = Unpack(record);
  EXPECT_EQ(state.visible, 0u) << "a selection hides the caret";
}

TEST_F(HostedInput, FocusRequestsAndTheWheel) {
  HWND edit = GetDlgItem(dialog_, kEdit);
  HWND other = CreateWindowExW(0, u"QdTestHost", u"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  // Puts the focus in a second top-level window, outside the dialog, which the next five checks
  // depend on.
  SetFocus(other);
  SendMessageW(dialog_, 2071, 1, reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(GetFocus(), other) << "request 1 changes nothing while a window has the focus";
  EXPECT_EQ(SendMessageW(dialog_, 2071, 2, 0), 0) << "the focus lies outside the dialog";
  EXPECT_EQ(SendMessageW(dialog_, 2071, 4, 0), reinterpret_cast<LRESULT>(other));
  EXPECT_EQ(SendMessageW(dialog_, 2062, VK_TAB, 0), 0);
  EXPECT_EQ(GetFocus(), other) << "keys for a dialog without the focus are dropped";
  DestroyWindow(other);
  HWND list = GetDlgItem(dialog_, kList);
  // Twenty lines are more than the list can show, so it has room to scroll.
  for (int i = 0; i < 20; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"line"));
  const POINT over_list = InDialog(list, 5, 5);
  // The high word holds the wheel turn, and the cast keeps the bits of -120. Unlike WM_MOUSEWHEEL,
  // whose point is in screen coordinates, this message takes the point in the dialog's client
  // area.
  EXPECT_EQ(SendMessageW(dialog_, 2127, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(over_list.x, over_list.y)),
            1);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 3) << "the list scrolled down three lines";
  EXPECT_NE(SendMessageW(dialog_, 2127, 0, MAKELPARAM(190, 140)), 1) << "nothing under the point";
}

TEST_F(HostedInput, HoverOverTabsChangesWithTheTab) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 120, u"Tabs");
  t.Item(300, u"SysTabControl32", WS_TABSTOP, 5, 5, 180, 100);
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, InputProc, 0);
  ShowWindow(dialog, SW_SHOWNA);
  HWND tabs = GetDlgItem(dialog, 300);
  for (const char16_t* name : {u"One", u"Two"}) {
    WCHAR text[8] = {};
    // copy writes no terminator; the zeroed array of 8 and the limit of 7 characters guarantee
    // one.
    std::u16string(name).copy(text, 7);
    TCITEMW item{TCIF_TEXT, 0, 0, text, 0, 0, 0};
    // Index 9 lies past the end, so each tab is appended: "One" becomes 0 and "Two" becomes 1.
    SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
  }
  // Gives the centre of a tab, packed in dialog coordinates for a relayed message.
  auto over = [&](int index) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tabs, &p);
    ScreenToClient(dialog, &p);
    return MAKELPARAM(p.x, p.y);
  };
  RECT client;
  GetClientRect(tabs, &client);
  // A point inside the tab control but well below its row of tabs.
  POINT body{client.right / 2, client.bottom - 5};
  ClientToScreen(tabs, &body);
  ScreenToClient(dialog, &body);
  // The answer is 1 when the hover target differs from the one of the previous message and 0 when
  // it is the same, so the order of these five calls matters. The last one moves a single pixel
  // within the same area.
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, over(0)), 1);
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, over(0)), 0) << "the same tab";
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, over(1)), 1) << "another tab of the same control";
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, MAKELPARAM(body.x, body.y)), 1) << "off the tabs";
  EXPECT_EQ(SendMessageW(dialog, 2068, 0, MAKELPARAM(body.x + 1, body.y)), 0);
  // A relayed click on the second tab selects it through the tab control's own handling.
  SendMessageW(dialog, 2067, MK_LBUTTON, over(1));
  SendMessageW(dialog, 2066, 0, over(1));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  DestroyWindow(dialog);
}

TEST_F(HostedInput, RelayedKeysCarryTheirModifiers) {
  HWND edit = GetDlgItem(dialog_, kEdit);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(dialog_, 2062, VK_RIGHT, 4);  // Shift+Right extends the selection
  SendMessageW(dialog_, 2072, VK_RIGHT, 4);
  // Starting from 9 makes the checks fail if EM_GETSEL writes nothing, because 0 is an expected
  // result.
  DWORD start = 9, end = 9;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 1u);
  // GetKeyState sets the top bit for a key that is down, which makes the SHORT negative; zero or
  // more means Shift is up.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the key state is restored after the call";
}

class ChooserGrids : public DialogTest {};

TEST_F(ChooserGrids, ClicksAtTheGridsEdgesStayInsideIt) {
  qd::ColorDialogValues values{};
  values.header.owner = parent_;
  // A hosted dialog is modeless: OpenDialog returns at once with the window handle, and the test
  // has to destroy the window itself.
  values.header.hosted = 1;
  values.color = 0x80000000;
  values.target = 32;
  auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values));
  ASSERT_NE(dialog, nullptr);
  HWND grid = GetDlgItem(dialog, qd::kBasicGrid);
  RECT client;
  GetClientRect(grid, &client);
  // Reads the chosen colour back from the three number fields, so a click counts only once it has
  // reached them.
  auto colour = [&] {
    return RGB(GetDlgItemInt(dialog, qd::kRedField, nullptr, FALSE), GetDlgItemInt(dialog, qd::kGreenField, nullptr, FALSE),
               GetDlgItemInt(dialog, qd::kBlueField, nullptr, FALSE));
  };
  // With 8 columns and 6 rows the last cell is 5 * 8 + 7 = 47. Whole-pixel cells can leave a
  // remainder at the edge: 100 pixels give cells of 12, and 99 / 12 = 8 would already be one
  // column too far.
  SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 1, client.bottom - 1));
  EXPECT_EQ(colour(), qd::kBasicColours[47]) << "the last pixels belong to column 7 of the last row";
  SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
  EXPECT_EQ(colour(), qd::kBasicColours[0]);
  // Five pixels over 8 columns or 6 rows give 5 / 8 = 0 and 5 / 6 = 0, a cell size that must never
  // be divided by.
  MoveWindow(grid, 0, 0, 5, 5, FALSE);  // cells of no pixel at all
  SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  EXPECT_EQ(colour(), qd::kBasicColours[0]) << "no cell, no change";
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace dialogtest
