// "ListBox" and "ComboLBox" (the list of a combo box): a single-selection list of strings
// with item data.
//
// Items are kept in order (sorted on insertion with LBS_SORT, case-insensitively); the
// selection is an index or -1, the top index keeps the selection in view. The vertical
// scroll bar (WS_VSCROLL) shows the items: range 0 .. count - 1, page the whole visible items.
// A click or an arrow key that changes the selection sends LBN_SELCHANGE with LBS_NOTIFY;
// a programmatic LB_SETCURSEL sends nothing. The list of a combo box reports a click to the
// combo box (its owner) instead, with kListPicked.
#include <algorithm>
#include <string>
#include <vector>

#include "qdwin/kernel.h"
#include "user/control_paint.h"
#include "user/list_box_control.h"

namespace qdwin::user {
namespace {

// Each message is turned into a small change of one window's ListState, followed by a repaint or a
// scroll bar update. ListBoxProc fetches that state and sends the work to helpers, which meet in
// SetTop: it clamps the first visible row, updates the bar and invalidates the window. Changes of
// item count, window size or row height must therefore reach SetTop or UpdateScrollBar, or the
// view and the bar fall out of step. Selection goes through Select, which also scrolls the item
// into view and decides whether the parent hears of it.
struct Item {
  std::u16string text;
  // For lists without strings this holds the value passed in place of the text, and LB_SETITEMDATA
  // overwrites the same field.
  ULONG_PTR data = 0;
};

struct ListState {
  std::vector<Item> items;
  // Stays below the item count; Insert and LB_DELETESTRING shift it so that it follows the same
  // item when rows move.
  int selection = -1;
  // Index of the first row shown, kept by SetTop between 0 and the last value that still fills the
  // window.
  int top = 0;
  int item_height = 0;  // 0 until measured from the font
  bool focused = false;
  // Null until WM_SETFONT arrives; only the handle is stored, for WM_GETFONT to give back.
  HFONT font = nullptr;
  HWND combo = nullptr;  // the combo box a ComboLBox belongs to
  bool has_bar = false;  // made with WS_VSCROLL: the bar comes and goes with the range
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// An owner-drawn list without LBS_HASSTRINGS holds plain values, so the lParam of an add or insert
// must not be read as a text pointer there.
bool HasStrings(HWND hwnd) {
  const DWORD style = Style(hwnd);
  return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (style & LBS_HASSTRINGS) != 0;
}

// Measures the font once and caches the result; WM_SETFONT sets the cache to 0 to force a new
// measurement, and LB_SETITEMHEIGHT replaces it.
int ItemHeight(HWND hwnd, ListState* state) {
  if (state->item_height > 0) return state->item_height;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The old font goes back in before the DC is released, so the DC is not returned with the
  // control's font selected.
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // At least 1, because VisibleCount and ItemFromPoint divide by this height.
  state->item_height = std::max(1, static_cast<int>(metrics.tmHeight));
  return state->item_height;
}

// Counts whole rows only: a client area 100 high with rows of 16 gives 6, and the partial seventh
// row is left out. The minimum of 1 keeps paging and ShowItem moving in a window lower than one
// row.
int VisibleCount(HWND hwnd, ListState* state) {
  RECT client;
  GetClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.bottom - client.top) / ItemHeight(hwnd, state));
}

void UpdateScrollBar(HWND hwnd, ListState* state) {
  if (!state->has_bar) return;
  // With 20 items and 6 visible the range is 0 to 19 and the page 6, so the bar's last position is
  // 19 - 6 + 1 = 14, the same limit that SetTop uses.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                  std::max(0, static_cast<int>(state->items.size()) - 1),
                  static_cast<UINT>(VisibleCount(hwnd, state)), state->top, 0};
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Accepts any value and clamps it, so callers can pass top - 1 or the item count without checks.
// With 20 items and 6 visible the limit is 14; when everything fits it is 0. Calling it with the
// current top is the way to clamp again after the count, size or row height changed.
void SetTop(HWND hwnd, ListState* state, int top) {
  const int last = std::max(0, static_cast<int>(state->items.size()) - VisibleCount(hwnd, state));
  state->top = std::clamp(top, 0, last);
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount that shows the whole row. With top 0 and 6 visible rows, index 9
// gives top 4, so rows 4 to 9 show; an index already in view moves nothing, and -1 is ignored.
void ShowItem(HWND hwnd, ListState* state, int index) {
  if (index < 0) return;
  if (index < state->top) SetTop(hwnd, state, index);
  else if (index >= state->top + VisibleCount(hwnd, state)) SetTop(hwnd, state, index - VisibleCount(hwnd, state) + 1);
}

// Takes its argument by value, so the upper-casing in place works on a copy and the stored item
// keeps its own case.
std::u16string Folded(std::u16string text) {
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Case-insensitive order of the sorted lists: negative, 0 or positive.
int Compare(const std::u16string& a, const std::u16string& b) { return Folded(a).compare(Folded(b)); }

bool Prefixed(const std::u16string& text, const std::u16string& prefix) {
  // Without this test a shorter text would be compared whole; with it, substr yields exactly as
  // many units as the prefix has. An empty prefix matches every text.
  if (prefix.size() > text.size()) return false;
  return Compare(text.substr(0, prefix.size()), prefix) == 0;
}

// Returns the index where the item ended up. A negative or too large position means the end, which
// is how -1 from LB_INSERTSTRING appends.
LRESULT Insert(HWND hwnd, ListState* state, int at, Item item) {
  if (at < 0 || at > static_cast<int>(state->items.size())) at = static_cast<int>(state->items.size());
  state->items.insert(state->items.begin() + at, std::move(item));
  // An item put at or before the selected row pushes that row down: with selection 2, inserting at
  // 2 makes it 3. No selection (-1) is never touched, since the position is at least 0 here.
  if (state->selection >= at) ++state->selection;
  UpdateScrollBar(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

LRESULT Add(HWND hwnd, ListState* state, LPARAM lparam) {
  Item item;
  if (HasStrings(hwnd)) item.text = lparam != 0 ? reinterpret_cast<LPCWSTR>(lparam) : u"";
  else item.data = static_cast<ULONG_PTR>(lparam);
  int at = static_cast<int>(state->items.size());
  // Names that come in order go to the end after one comparison.
  const bool sorted = (Style(hwnd) & LBS_SORT) != 0 && HasStrings(hwnd);
  // The binary search below relies on the items already being in Compare order. Adding "kiwi" to
  // "apple", "Pear" sorts before "Pear", so the search runs and gives position 1.
  if (sorted && !state->items.empty() && Compare(item.text, state->items.back().text) < 0) {
    // upper_bound gives the place after equal texts, so names that differ only in case stay in the
    // order they were added.
    at = static_cast<int>(std::upper_bound(state->items.begin(), state->items.end(), item.text,
                                           [](const std::u16string& text, const Item& i) {
                                             return Compare(text, i.text) < 0;
                                           }) -
                          state->items.begin());
  }
  return Insert(hwnd, state, at, std::move(item));
}

LRESULT Find(const ListState& state, WPARAM start, LPARAM lparam, bool exact) {
  if (lparam == 0 || state.items.empty()) return LB_ERR;
  const std::u16string wanted = reinterpret_cast<LPCWSTR>(lparam);
  const int count = static_cast<int>(state.items.size());
  // The search begins after the start item and wraps, so the start item itself is tried last. With
  // 5 items and start 2 the order is 3, 4, 0, 1, 2; a start of -1 or past the end begins at 0.
  const int first = static_cast<int>(start) < 0 || static_cast<int>(start) >= count ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < count; ++k) {
    const int i = (first + k) % count;
    const std::u16string& text = state.items[static_cast<size_t>(i)].text;
    if (exact ? Compare(text, wanted) == 0 : Prefixed(text, wanted)) return i;
  }
  return LB_ERR;
}

int ItemFromPoint(HWND hwnd, ListState* state, int y) {
  // Tested before the division, because -5 / 16 is 0 in C++ and would name the top row.
  if (y < 0) return -1;
  // With top 4 and rows of 16, y = 40 gives 4 + 2 = 6; a point below the last item gives -1.
  const int index = state->top + y / ItemHeight(hwnd, state);
  return index < static_cast<int>(state->items.size()) ? index : -1;
}

// An index out of range clears the selection, so LB_SETCURSEL with -1 deselects. The change is
// worked out before the new value is stored; choosing the same row again repaints but does not
// notify.
void Select(HWND hwnd, ListState* state, int index, bool notify) {
  if (index < -1 || index >= static_cast<int>(state->items.size())) index = -1;
  const bool changed = index != state->selection;
  state->selection = index;
  ShowItem(hwnd, state, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  // The list of a combo box stays silent here, since ListBoxProc reports its clicks to the combo
  // box.
  if (notify && changed && (Style(hwnd) & LBS_NOTIFY) != 0 && state->combo == nullptr) NotifyParent(hwnd, LBN_SELCHANGE);
}

void Scroll(HWND hwnd, ListState* state, WPARAM request) {
  const int page = VisibleCount(hwnd, state);
  switch (LOWORD(request)) {
    case SB_LINEUP: SetTop(hwnd, state, state->top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, state, state->top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, state, state->top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, state, state->top + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetTop(hwnd, state, static_cast<SHORT>(HIWORD(request))); break;
    case SB_TOP: SetTop(hwnd, state, 0); break;
    // The item count is past the last allowed top, and SetTop cuts it down to that limit.
    case SB_BOTTOM: SetTop(hwnd, state, static_cast<int>(state->items.size())); break;
    default: break;
  }
}

void Paint(HWND hwnd, ListState* state, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillColour(dc, client, GetSysColor(COLOR_WINDOW));
  const int height = ItemHeight(hwnd, state);
  const bool owner_drawn = (Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  for (int i = state->top; i < static_cast<int>(state->items.size()); ++i) {
    RECT r{client.left, client.top + (i - state->top) * height, client.right, client.top + (i - state->top + 1) * height};
    // Stops at the first row that starts below the window, so a partly visible last row is still
    // drawn.
    if (r.top >= client.bottom) break;
    const bool selected = i == state->selection;
    if (owner_drawn) {
      // For a combo box list the draw request carries the combo box's handle, type and id and goes
      // to the combo box's parent, which knows nothing of the list window itself.
      HWND owner = state->combo != nullptr ? state->combo : hwnd;
      DRAWITEMSTRUCT item{};
      item.CtlType = state->combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX;
      item.CtlID = static_cast<UINT>(GetDlgCtrlID(owner));
      item.itemID = static_cast<UINT>(i);
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = selected ? ODS_SELECTED : 0;
      item.hwndItem = owner;
      item.hDC = dc;
      item.rcItem = r;
      item.itemData = state->items[static_cast<size_t>(i)].data;
      SendMessageW(GetParent(owner), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      continue;
    }
    if (selected) FillColour(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    DrawControlText(dc, hwnd, state->items[static_cast<size_t>(i)].text, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX,
                    GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ListState* state = ControlStateFor<ListState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  // Taken before the message is handled; cases that add or remove items must read items.size()
  // again for the new count.
  const int count = static_cast<int>(state->items.size());
  // The cast to int makes an index of -1 negative, so it is refused.
  auto valid = [count](WPARAM index) { return static_cast<int>(index) >= 0 && static_cast<int>(index) < count; };
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (create != nullptr && (create->style & LBS_COMBOBOX) != 0) {
        state->combo = reinterpret_cast<HWND>(create->lpCreateParams);
      }
      state->has_bar = create != nullptr && (create->style & WS_VSCROLL) != 0;
      // Leaves the switch so that DefWindowProcW still does its part of the window's creation.
      break;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: return Add(hwnd, state, lparam);
    case LB_INSERTSTRING: {
      Item item;
      if (HasStrings(hwnd)) item.text = lparam != 0 ? reinterpret_cast<LPCWSTR>(lparam) : u"";
      else item.data = static_cast<ULONG_PTR>(lparam);
      if (static_cast<int>(wparam) > count) return LB_ERR;
      return Insert(hwnd, state, static_cast<int>(wparam), std::move(item));
    }
    case LB_DELETESTRING:
      if (!valid(wparam)) return LB_ERR;
      state->items.erase(state->items.begin() + static_cast<std::ptrdiff_t>(wparam));
      if (state->selection == static_cast<int>(wparam)) state->selection = -1;
      else if (state->selection > static_cast<int>(wparam)) --state->selection;
      // The list got shorter, so the old top may lie past the new limit; SetTop also refreshes the
      // bar and the window.
      SetTop(hwnd, state, state->top);
      return static_cast<LRESULT>(state->items.size());
    case LB_RESETCONTENT:
      state->items.clear();
      state->selection = -1;
      SetTop(hwnd, state, 0);
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL:
    case LB_GETCARETINDEX: return state->selection;
    case LB_SETCURSEL:
    case LB_SETCARETINDEX:
      Select(hwnd, state, static_cast<int>(wparam), false);
      // Clearing with -1 also returns LB_ERR, although the selection was changed as asked.
      return valid(wparam) ? static_cast<LRESULT>(wparam) : LB_ERR;
    case LB_GETSEL: return valid(wparam) ? (state->selection == static_cast<int>(wparam) ? 1 : 0) : LB_ERR;
    case LB_GETTEXT:
      if (!valid(wparam) || lparam == 0) return LB_ERR;
      {
        const std::u16string& text = state->items[wparam].text;
        std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lparam));
        // The caller's buffer needs room for one unit more than LB_GETTEXTLEN reports, for this
        // terminator.
        reinterpret_cast<LPWSTR>(lparam)[text.size()] = 0;
        return static_cast<LRESULT>(text.size());
      }
    case LB_GETTEXTLEN: return valid(wparam) ? static_cast<LRESULT>(state->items[wparam].text.size()) : LB_ERR;
    case LB_GETITEMDATA: return valid(wparam) ? static_cast<LRESULT>(state->items[wparam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(wparam)) return LB_ERR;
      state->items[wparam].data = static_cast<ULONG_PTR>(lparam);
      return LB_OKAY;
    case LB_FINDSTRING: return Find(*state, wparam, lparam, false);
    case LB_FINDSTRINGEXACT: return Find(*state, wparam, lparam, true);
    case LB_SELECTSTRING: {
      const LRESULT found = Find(*state, wparam, lparam, false);
      if (found != LB_ERR) Select(hwnd, state, static_cast<int>(found), false);
      return found;
    }
    case LB_GETTOPINDEX: return state->top;
    case LB_SETTOPINDEX:
      SetTop(hwnd, state, static_cast<int>(wparam));
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd, state);
    case LB_SETITEMHEIGHT:
      state->item_height = std::max(1, static_cast<int>(LOWORD(lparam)));
      SetTop(hwnd, state, state->top);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      if (!valid(wparam) || lparam == 0) return LB_ERR;
      RECT client;
      GetClientRect(hwnd, &client);
      const int height = ItemHeight(hwnd, state);
      // Negative for items scrolled off above: with top 4 and rows of 16, item 2 gets the
      // rectangle from -32 to -16.
      const int row = static_cast<int>(wparam) - state->top;
      *reinterpret_cast<RECT*>(lparam) = RECT{client.left, row * height, client.right, (row + 1) * height};
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      const int index = ItemFromPoint(hwnd, state, GET_Y_LPARAM(lparam));
      // The high word is 1 when the point is on no item, and the low word then names the last
      // item, or 0 in an empty list.
      return index < 0 ? MAKELONG(std::max(0, count - 1), 1) : MAKELONG(index, 0);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The list of a combo box does not take the focus when clicked.
      if (state->combo == nullptr && GetFocus() != hwnd) SetFocus(hwnd);
      const int index = ItemFromPoint(hwnd, state, GET_Y_LPARAM(lparam));
      // The selection is set before kListPicked goes out, so a combo box that asks for
      // LB_GETCURSEL in its handler gets the new row.
      if (index >= 0) Select(hwnd, state, index, true);
      if (state->combo != nullptr) {
        if (index >= 0) SendMessageW(state->combo, kListPicked, static_cast<WPARAM>(index), 0);
      } else if (message == WM_LBUTTONDBLCLK && (Style(hwnd) & LBS_NOTIFY) != 0) {
        NotifyParent(hwnd, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int index = state->selection;
      switch (wparam) {
        // With no selection (-1) both arrows choose row 0: max(0, -2) for up, min(count - 1, 0)
        // for down.
        case VK_UP: index = std::max(0, index - 1); break;
        case VK_DOWN: index = std::min(count - 1, index + 1); break;
        case VK_HOME: index = 0; break;
        case VK_END: index = count - 1; break;
        case VK_PRIOR: index = std::max(0, index - VisibleCount(hwnd, state)); break;
        case VK_NEXT: index = std::min(count - 1, index + VisibleCount(hwnd, state)); break;
        default: return 0;
      }
      // In an empty list count - 1 is -1, so keys are ignored instead of passing such an index on.
      if (count > 0) Select(hwnd, state, index, true);
      return 0;
    }
    case WM_VSCROLL:
      Scroll(hwnd, state, wparam);
      return 0;
    case WM_MOUSEWHEEL:
      // Multiplied before dividing, so one notch of 120 moves 3 rows and a finer step of 40 moves
      // 1. Turning the wheel forward is positive and lowers the top.
      SetTop(hwnd, state, state->top - 3 * static_cast<SHORT>(HIWORD(wparam)) / WHEEL_DELTA);
      return 0;
    case WM_SIZE:
      // A taller window fits more rows, which lowers the limit for the top and changes the bar's
      // page.
      SetTop(hwnd, state, state->top);
      break;
    case WM_SETFOCUS:
      state->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if ((Style(hwnd) & LBS_NOTIFY) != 0 && state->combo == nullptr) NotifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      if ((Style(hwnd) & LBS_NOTIFY) != 0 && state->combo == nullptr) NotifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicking the dropped list must not activate it and take activation from the window that
      // holds the combo box.
      if (state->combo != nullptr) return MA_NOACTIVATE;
      break;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      // Forces ItemHeight to measure again the next time a row height is needed.
      state->item_height = 0;
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) {
        return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, state, dc); });
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
