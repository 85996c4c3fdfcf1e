// "ComboBox": a selection field over a list, in three kinds: simple (an edit over a list that
// is always shown), drop-down (an edit and a button that drops a list down) and drop-down
// list (the field shows the selected item; a click drops the list down).
//
// The items live in the list window, a "ComboLBox": a hidden popup window for the drop-down
// kinds, shown under the combo box while dropped down, and a child for the simple kind. The
// CB_ item messages are answered by the list. The field's text follows the selection
// (CB_SETCURSEL, CB_SELECTSTRING and the user's picks) without CBN_EDITCHANGE; typing in the
// edit sends CBN_EDITUPDATE and CBN_EDITCHANGE. A pick in the list sends CBN_SELCHANGE,
// CBN_SELENDOK and, closing the list, CBN_CLOSEUP. The combo box's window is as high as its
// field; the height it was made with is the dropped-down height.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/control_paint.h"
#include "user/list_box_control.h"

namespace qdwin::user {
namespace {

// Messages to the combo box take one of three paths in ComboBoxProc: plain item messages go
// straight to the list window, selection changes go to the list and are then copied to the field
// by ShowSelection, and text and focus belong to the edit where there is one. Create makes the two
// inner windows, Layout places them, and DropDown shows or hides the list. Notifications run the
// parent's code, which may destroy the combo box, so the state must not be touched afterwards
// without an IsWindow check.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// State of one combo box. The current selection is not kept here: the list window holds it, and
// Selection asks for it each time, so the two cannot disagree. A null edit marks the drop-down
// list kind once creation is done. A field_height of 0 means it has yet to be worked out, which
// Layout does.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  bool pushed = false;
  bool focused = false;
  bool updating = false;  // the field's text is being set by the combo box itself
  int field_height = 0;
  int dropped_height = 0;
  int min_visible = 30;
  int dropped_width = 0;  // the list's least width, 0: the box's
  HFONT font = nullptr;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
// The low two style bits are one number and not separate flags: 1 is simple, 2 drop-down, 3
// drop-down list. Testing a single bit would confuse the kinds.
DWORD Kind(HWND hwnd) { return Style(hwnd) & 3u; }

// The old font goes back into the device context before it is released. The result is at least 1,
// so heights built from it stay positive even if the metrics call fails.
int FontHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return std::max(1, static_cast<int>(metrics.tmHeight));
}

// The simple kind has no button and gets an empty rectangle at the right edge, so callers can use
// button.left as the end of the field for every kind.
RECT ButtonRect(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (Kind(hwnd) == CBS_SIMPLE) return RECT{client.right, client.top, client.right, client.top};
  return RECT{std::max(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL)), client.top, client.right,
              client.bottom};
}

void Layout(HWND hwnd, ComboState* state) {
  RECT window;
  GetWindowRect(hwnd, &window);
  const int width = window.right - window.left;
  // A font height of 16 gives a field of 22. CB_GETITEMHEIGHT takes the same 6 pixels off again,
  // so the two must change together.
  if (state->field_height <= 0) state->field_height = FontHeight(hwnd) + 6;
  if (Kind(hwnd) == CBS_SIMPLE) {
    if (state->edit != nullptr) MoveWindow(state->edit, 0, 0, width, state->field_height, FALSE);
    if (state->list != nullptr) {
      // The list fills what the creation height leaves below the field: made 150 high with a field
      // of 22, it gets 128.
      MoveWindow(state->list, 0, state->field_height, width, std::max(0, state->dropped_height - state->field_height),
                 FALSE);
    }
    return;
  }
  // A drop-down box shrinks to its field here, which is why the height it was made with has to be
  // saved before the first call.
  SetWindowPos(hwnd, nullptr, 0, 0, width, state->field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (state->edit != nullptr) {
    const RECT button = ButtonRect(hwnd);
    // The edit sits one pixel inside the frame that Paint draws and stops at the button: in a
    // field of 22 it is 20 high.
    MoveWindow(state->edit, 1, 1, std::max(0, static_cast<int>(button.left) - 1), state->field_height - 2, FALSE);
  }
}

int Count(const ComboState& state) { return static_cast<int>(SendMessageW(state.list, LB_GETCOUNT, 0, 0)); }
int Selection(const ComboState& state) { return static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0)); }

std::u16string ItemText(const ComboState& state, int index) {
  const LRESULT length = SendMessageW(state.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index out of range, or -1 for no selection, gives a negative length and so an empty text.
  if (length < 0) return u"";
  // LB_GETTEXT also writes a terminating null, so the buffer has one unit more than the text; the
  // resize then drops it.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(state.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The field shows the selected item (nothing for none).
void ShowSelection(HWND hwnd, ComboState* state) {
  const int selection = Selection(*state);
  const std::u16string text = selection >= 0 ? ItemText(*state, selection) : u"";
  // Setting the edit's text can send EN_CHANGE back before the call returns. The flag tells the
  // WM_COMMAND case that this is not typing, so the parent gets no CBN_EDITCHANGE.
  state->updating = true;
  if (state->edit != nullptr) {
    SetWindowTextW(state->edit, text.c_str());
    SendMessageW(state->edit, EM_SETSEL, 0, -1);
  }
  // Calls the default procedure directly because a WM_SETTEXT sent to the combo box would be
  // passed on to the edit. This stores the combo box's own text, which Paint draws when there is
  // no edit.
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  state->updating = false;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void DropDown(HWND hwnd, ComboState* state, bool drop) {
  // Asking for the present state does nothing, so the parent never gets two CBN_DROPDOWN or two
  // CBN_CLOSEUP in a row for one change.
  if (Kind(hwnd) == CBS_SIMPLE || state->dropped == drop) return;
  if (drop) {
    // Sent before the list is measured, so a parent that fills the list in its handler gets a list
    // sized for the new items.
    NotifyParent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int item = static_cast<int>(SendMessageW(state->list, LB_GETITEMHEIGHT, 0, 0));
    // An empty list still opens one row high, and a long one stops at min_visible: 50 items with
    // the default of 30 give 30 rows.
    const int rows = std::clamp(Count(*state), 1, std::max(1, state->min_visible));
    const int by_height = std::max(item, state->dropped_height - state->field_height);
    const int height = std::min(rows * item, std::max(by_height, std::min(rows, state->min_visible) * item)) + 2;
    // dropped_width can only widen the list: a box 120 wide with a setting of 80 still drops a
    // list of 120.
    const int width = std::max<int>(r.right - r.left, state->dropped_width);
    SetWindowPos(state->list, HWND_TOPMOST, r.left, r.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const int selection = Selection(*state);
    // Selecting the same item again scrolls it into view now that the list has its real size.
    if (selection >= 0) SendMessageW(state->list, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    state->dropped = true;
  } else {
    // Cleared before the list is hidden and the parent told, so a nested request to close returns
    // at once.
    state->dropped = false;
    ShowWindow(state->list, SW_HIDE);
    NotifyParent(hwnd, CBN_CLOSEUP);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Pick(HWND hwnd, ComboState* state, int index, bool close) {
  // The list and the field are both updated before the parent hears of it, so a CBN_SELCHANGE
  // handler reads the new selection and text.
  SendMessageW(state->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowSelection(hwnd, state);
  NotifyParent(hwnd, CBN_SELCHANGE);
  if (!IsWindow(hwnd)) return;
  if (close) {
    NotifyParent(hwnd, CBN_SELENDOK);
    if (IsWindow(hwnd)) DropDown(hwnd, state, false);
  }
}

void Step(HWND hwnd, ComboState* state, int delta) {
  const int count = Count(*state);
  // Besides having nothing to select, an empty list would give std::clamp an upper bound of -1,
  // below its lower bound.
  if (count == 0) return;
  const int selection = Selection(*state);
  // With nothing selected, either direction picks item 0. Of 5 items, a step down from item 4
  // clamps back to 4, and the parent is not notified.
  const int next = std::clamp(selection < 0 ? 0 : selection + delta, 0, count - 1);
  if (next == selection) return;
  SendMessageW(state->list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
  ShowSelection(hwnd, state);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

void Paint(HWND hwnd, const ComboState& state, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  // In the simple kind the window also covers the list, so painting is held to the field at the
  // top.
  client.bottom = std::min<LONG>(client.bottom, state.field_height);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  FillColour(dc, client, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  FrameColour(dc, client, GetSysColor(COLOR_BTNSHADOW));
  const RECT button = ButtonRect(hwnd);
  if (button.right > button.left) FillColour(dc, button, state.pushed ? 0xFCE5CE : GetSysColor(COLOR_3DLIGHT));
  if (state.edit == nullptr && (Style(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
    // The parent draws the selection field as item -1 or the chosen item, marked as the edit part.
    HWND parent = GetParent(hwnd);
    const int chosen = Selection(state);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // With no selection -1 is stored as the largest unsigned value, which the parent compares with
    // -1 to draw an empty field.
    item.itemID = static_cast<UINT>(chosen);
    item.itemAction = ODA_DRAWENTIRE;
    // The field looks selected only while the list is closed; once it is open, the highlight
    // belongs to the list.
    item.itemState = ODS_COMBOBOXEDIT | (state.focused && !state.dropped ? ODS_SELECTED | ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = dc;
    // Leaves out the frame and the button, which are already painted by the time the parent draws.
    item.rcItem = RECT{client.left + 1, client.top + 1, button.left, client.bottom - 1};
    item.itemData = chosen >= 0 ? static_cast<ULONG_PTR>(SendMessageW(state.list, LB_GETITEMDATA, static_cast<WPARAM>(chosen), 0)) : 0;
    if (parent != nullptr) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  } else if (state.edit == nullptr) {
    RECT text{client.left + 3, client.top, button.left, client.bottom};
    const bool highlight = state.focused && !state.dropped;
    if (highlight) FillColour(dc, text, GetSysColor(COLOR_HIGHLIGHT));
    DrawControlText(dc, hwnd, WindowText(hwnd), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                    GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
}

LRESULT ForwardToList(const ComboState& state, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = SendMessageW(state.list, message, wparam, lparam);
  // LB_ERR needs no translation, being -1 just like CB_ERR.
  return result == LB_ERRSPACE ? CB_ERRSPACE : result;
}

// Covers the messages that the list can answer alone. CB_SETCURSEL, CB_SELECTSTRING and
// CB_RESETCONTENT are absent because the field must follow them. 0 means the message is not
// forwarded.
UINT ListMessageFor(UINT message) {
  switch (message) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETTOPINDEX: return LB_GETTOPINDEX;
    case CB_SETTOPINDEX: return LB_SETTOPINDEX;
    default: return 0;
  }
}

// A fixed-height owner-drawn box asks its parent once for the selection field's height
// (item -1) and once for the items' (0); the request starts at the font's height, which a
// parent that does not answer leaves. The answer itself carries nothing.
void MeasureFixedItems(HWND hwnd, ComboState* state) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  // The field is asked about before the items. If the parent answers 20 for -1 and 18 for 0, the
  // field becomes 26 high and the list's rows 18.
  for (const int item : {-1, 0}) {
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_COMBOBOX;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    measure.itemID = static_cast<UINT>(item);
    measure.itemHeight = static_cast<UINT>(FontHeight(hwnd));
    SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    const int height = std::max(1, static_cast<int>(measure.itemHeight));
    if (item == -1) state->field_height = height + 6;
    else SendMessageW(state->list, LB_SETITEMHEIGHT, 0, height);
  }
}

void Create(HWND hwnd, ComboState* state, const CREATESTRUCTW* create) {
  // Saved first, since Layout later cuts a drop-down box to the height of its field.
  state->dropped_height = create->cy;
  const DWORD style = create->style;
  // The list has its own style bits, so sorting, owner drawing and string storage are translated
  // one by one. CBS_HASSTRINGS matters with owner drawing, where it decides whether items are kept
  // as text.
  DWORD list_style = WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY;
  if ((style & CBS_SORT) != 0) list_style |= LBS_SORT;
  if ((style & CBS_OWNERDRAWFIXED) != 0) list_style |= LBS_OWNERDRAWFIXED;
  if ((style & CBS_OWNERDRAWVARIABLE) != 0) list_style |= LBS_OWNERDRAWVARIABLE;
  if ((style & CBS_HASSTRINGS) != 0) list_style |= LBS_HASSTRINGS;
  const DWORD kind = style & 3u;
  if (kind == CBS_SIMPLE) {
    // The combo box is passed as the creation parameter for both kinds of list. For the popup this
    // is needed, since its owner is the top-level window and not the combo box.
    state->list = CreateWindowExW(0, u"ComboLBox", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | list_style, 0, 0, 0, 0,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), create->hInstance,
                                  hwnd);
  } else {
    // The dropped list has to reach outside the combo box and its parent, so it is a popup owned
    // by the top-level window, where a child would be clipped.
    HWND owner = GetAncestor(hwnd, GA_ROOT);
    state->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"",
                                  WS_POPUP | WS_BORDER | list_style, 0, 0, 0, 0, owner, nullptr, create->hInstance,
                                  hwnd);
  }
  if (kind != CBS_DROPDOWNLIST) {
    state->edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), create->hInstance, nullptr);
  }
  // Comes after the list exists, because the item height is sent to it, and before Layout, which
  // uses the measured field height.
  if ((style & CBS_OWNERDRAWFIXED) != 0) MeasureFixedItems(hwnd, state);
  Layout(hwnd, state);
}

}  // namespace

// Forwarded item messages are handled before the switch, so they need no case below. Cases that
// end in break go on to DefWindowProcW; the others return their own answer.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ComboState* state = ControlStateFor<ComboState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (const UINT list_message = ListMessageFor(message); list_message != 0) {
    // The list is null before WM_CREATE and after WM_DESTROY; item messages then fail with CB_ERR.
    if (state->list == nullptr) return CB_ERR;
    const LRESULT result = ForwardToList(*state, list_message, wparam, lparam);
    // Deleting the selected item leaves the list with no selection, and the field must stop
    // showing its text.
    if (message == CB_DELETESTRING && Selection(*state) < 0) ShowSelection(hwnd, state);
    return result;
  }
  switch (message) {
    case WM_CREATE:
      Create(hwnd, state, reinterpret_cast<const CREATESTRUCTW*>(lparam));
      // Returning -1 makes the window's creation fail, as a combo box cannot work without its
      // list.
      return state->list != nullptr ? 0 : -1;
    case WM_DESTROY:
      // The popup list is not a child, so it would outlive the combo box until its top-level owner
      // goes. The simple kind's list is a child and is destroyed along with it.
      if (Kind(hwnd) != CBS_SIMPLE && state->list != nullptr && IsWindow(state->list)) DestroyWindow(state->list);
      state->list = nullptr;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lparam);
      // While the list is down, Enter and Escape must close it; otherwise a dialog would take them
      // for its default and Cancel buttons.
      if (state->dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case CB_RESETCONTENT:
      SendMessageW(state->list, LB_RESETCONTENT, 0, 0);
      ShowSelection(hwnd, state);
      return CB_OKAY;
    case CB_SETCURSEL: {
      const LRESULT result = SendMessageW(state->list, LB_SETCURSEL, wparam, 0);
      // The field is refreshed even when the list reports an error, because an index of -1 clears
      // the selection and returns LB_ERR. The parent gets no notification for a change made by
      // message.
      ShowSelection(hwnd, state);
      return result;
    }
    case CB_SELECTSTRING: {
      const LRESULT found = SendMessageW(state->list, LB_FINDSTRING, wparam, lparam);
      // When no item matches, the selection and the field's text stay as they are.
      if (found != LB_ERR) {
        SendMessageW(state->list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        ShowSelection(hwnd, state);
      }
      return found;
    }
    case CB_SHOWDROPDOWN:
      DropDown(hwnd, state, wparam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
      if (static_cast<int>(wparam) < 0 || static_cast<int>(wparam) > 32767) return CB_ERR;
      state->dropped_width = static_cast<int>(wparam);
      // Setting the width also returns the width now in effect: for a box 120 wide, 80 gives 120
      // and 200 gives 200.
      [[fallthrough]];
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(hwnd, &r);
      return std::max<int>(r.right - r.left, state->dropped_width);
    }
    case CB_GETDROPPEDCONTROLRECT: {
      if (lparam == 0) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      // Measured from the top of the combo box, so it covers the field and the list even while the
      // list is closed.
      r.bottom = r.top + std::max(state->dropped_height, state->field_height);
      *reinterpret_cast<RECT*>(lparam) = r;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
      // Index -1 means the selection field, any other the list's items. Setting 20 makes the field
      // 26 high, and CB_GETITEMHEIGHT reports 20 again.
      if (static_cast<int>(wparam) == -1) {
        state->field_height = std::max(1, static_cast<int>(LOWORD(lparam))) + 6;
        Layout(hwnd, state);
      } else {
        SendMessageW(state->list, LB_SETITEMHEIGHT, 0, lparam);
      }
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wparam) == -1) return state->field_height - 6;
      return SendMessageW(state->list, LB_GETITEMHEIGHT, 0, 0);
    case CB_SETMINVISIBLE:
      // A count below 1 is refused, so the dropped list always has room for a row.
      if (static_cast<int>(wparam) <= 0) return FALSE;
      state->min_visible = static_cast<int>(wparam);
      return TRUE;
    case CB_GETMINVISIBLE: return state->min_visible;
    case CB_GETEDITSEL:
      if (state->edit == nullptr) return CB_ERR;
      return SendMessageW(state->edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
      if (state->edit == nullptr) return CB_ERR;
      // The two halves are sign-extended, so that an end of 0xFFFF reaches the edit as -1, meaning
      // the end of the text, and not as 65535.
      SendMessageW(state->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lparam))),
                   static_cast<SHORT>(HIWORD(lparam)));
      return TRUE;
    case CB_LIMITTEXT:
      if (state->edit == nullptr) return FALSE;
      SendMessageW(state->edit, EM_LIMITTEXT, wparam, 0);
      return TRUE;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lparam);
      // The caller must fill in cbSize first; a null pointer or any other size fails with nothing
      // written.
      if (info == nullptr || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      GetClientRect(hwnd, &info->rcItem);
      info->rcItem.bottom = state->field_height;
      info->rcButton = ButtonRect(hwnd);
      // Uses the button rectangle found just above. For the simple kind that is empty at the right
      // edge, so the item part keeps its full width.
      info->rcItem.right = info->rcButton.left;
      info->stateButton = Kind(hwnd) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : state->pushed ? STATE_SYSTEM_PRESSED : 0;
      info->hwndCombo = hwnd;
      info->hwndItem = state->edit != nullptr ? state->edit : hwnd;
      info->hwndList = state->list;
      return TRUE;
    }
    case kListPicked:
      // The list reports a user's pick with its index in wparam. For the simple kind the parent
      // still gets CBN_SELENDOK, but DropDown then does nothing.
      Pick(hwnd, state, static_cast<int>(wparam), true);
      return 0;
    case WM_SETTEXT:
      // Where there is an edit it holds the real text, so setting, reading and measuring all go to
      // it.
      if (state->edit != nullptr) return SetWindowTextW(state->edit, reinterpret_cast<LPCWSTR>(lparam));
      break;
    case WM_GETTEXT:
      if (state->edit != nullptr) return GetWindowTextW(state->edit, reinterpret_cast<LPWSTR>(lparam), static_cast<int>(wparam));
      break;
    case WM_GETTEXTLENGTH:
      if (state->edit != nullptr) return GetWindowTextLengthW(state->edit);
      break;
    case WM_COMMAND:
      // The null test matters: a command from a menu has an lparam of 0, which would otherwise
      // equal a missing edit.
      if (reinterpret_cast<HWND>(lparam) == state->edit && state->edit != nullptr) {
        switch (HIWORD(wparam)) {
          case EN_CHANGE:
            if (!state->updating) {
              NotifyParent(hwnd, CBN_EDITUPDATE);
              if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_EDITCHANGE);
            }
            break;
          case EN_SETFOCUS:
            state->focused = true;
            NotifyParent(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            state->focused = false;
            // The list closes first, so the parent sees CBN_CLOSEUP before CBN_KILLFOCUS.
            if (state->dropped) DropDown(hwnd, state, false);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            break;
          default: break;
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (state->edit != nullptr) {
        if (GetFocus() != state->edit) SetFocus(state->edit);
      } else if (GetFocus() != hwnd) {
        SetFocus(hwnd);
      }
      if (Kind(hwnd) == CBS_SIMPLE) return 0;
      const RECT button = ButtonRect(hwnd);
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // With an edit only the button drops the list, since a click elsewhere is for the text.
      // Without one, a click anywhere in the field does.
      if (state->edit != nullptr && !PtInRect(&button, p)) return 0;
      // Set before DropDown so that the repaint it asks for shows the button pressed; WM_LBUTTONUP
      // clears it.
      state->pushed = true;
      DropDown(hwnd, state, !state->dropped);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state->pushed) {
        state->pushed = false;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      switch (wparam) {
        case VK_F4: DropDown(hwnd, state, !state->dropped); return 0;
        case VK_UP: Step(hwnd, state, -1); return 0;
        case VK_DOWN:
          // A negative key state means the key is held: Alt+Down opens the list, Down alone moves
          // the selection.
          if (GetKeyState(VK_MENU) < 0) DropDown(hwnd, state, true);
          else Step(hwnd, state, 1);
          return 0;
        case VK_RETURN:
          if (state->dropped) {
            // The selection is already in place, as the arrow keys apply it at once; Enter only
            // confirms it and closes the list.
            NotifyParent(hwnd, CBN_SELENDOK);
            if (IsWindow(hwnd)) DropDown(hwnd, state, false);
          }
          return 0;
        case VK_ESCAPE:
          if (state->dropped) {
            NotifyParent(hwnd, CBN_SELENDCANCEL);
            if (IsWindow(hwnd)) DropDown(hwnd, state, false);
          }
          return 0;
        default: return 0;
      }
    case WM_CHAR:
      if (state->edit == nullptr && wparam >= u' ') {
        const WCHAR prefix[2] = {static_cast<WCHAR>(wparam), 0};
        // The search starts after the selected item and wraps round, so repeating a key goes
        // through the matches. With Apple, Avocado and Beet and Apple selected, "a" picks Avocado
        // and the next "a" Apple again. A sole match that is already selected sends nothing.
        const LRESULT found = SendMessageW(state->list, LB_FINDSTRING, static_cast<WPARAM>(Selection(*state)),
                                           reinterpret_cast<LPARAM>(prefix));
        if (found != LB_ERR && found != Selection(*state)) Pick(hwnd, state, static_cast<int>(found), false);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // One item for each wheel message, whatever its distance; turning the wheel away from the
      // user moves up.
      Step(hwnd, state, static_cast<SHORT>(HIWORD(wparam)) > 0 ? -1 : 1);
      return 0;
    case WM_SETFOCUS:
      if (state->edit != nullptr) {
        // The edit takes the focus and reports it through EN_SETFOCUS. The WM_KILLFOCUS this
        // causes here is ignored below, so the parent gets each focus notification once.
        SetFocus(state->edit);
        return 0;
      }
      state->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (state->edit != nullptr) return 0;
      state->focused = false;
      if (state->dropped) DropDown(hwnd, state, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      if (state->edit != nullptr) SendMessageW(state->edit, WM_SETFONT, wparam, lparam);
      if (state->list != nullptr) SendMessageW(state->list, WM_SETFONT, wparam, lparam);
      // Makes Layout work the height out from the new font, unless the parent is asked again below
      // and sets it first.
      state->field_height = 0;
      if ((Style(hwnd) & CBS_OWNERDRAWFIXED) != 0) MeasureFixedItems(hwnd, state);
      Layout(hwnd, state);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_ENABLE:
      if (state->edit != nullptr) EnableWindow(state->edit, wparam != 0);
      // A disabled combo box must not leave its popup open, since the list is a separate window
      // and would still take clicks.
      if (wparam == 0 && state->dropped) DropDown(hwnd, state, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Claims the background is erased, as Paint fills the whole field itself and an extra erase
    // would flicker.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) {
        return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, *state, dc); });
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user

// The work is done in the window procedure, so info must have cbSize set, and a null info simply
// gives FALSE.
QDWIN_API BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
  return SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? TRUE : FALSE;
}
