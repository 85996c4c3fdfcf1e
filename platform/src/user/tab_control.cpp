// "SysTabControl32": one row of tabs over a display area.
//
// Tabs are laid out left to right from (2, 2), each as wide as its text plus 12 pixels and as
// high as the font plus 6. The display area is the window less 4 pixels on each side and
// the tab row above; TCM_ADJUSTRECT maps a window rectangle to its display area (FALSE) and
// back (TRUE), exactly inverse. A click on another tab (or Left and Right) asks the parent
// with TCN_SELCHANGING, whose nonzero answer keeps the tab, then selects and sends
// TCN_SELCHANGE; TCM_SETCURSEL selects without asking.
#include <algorithm>
#include <vector>

#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

// Keeps a list of tabs and a selected index, and measures all geometry anew when it is needed.
// TabRect builds on RowHeight and TextWidth, and painting, hit testing and TCM_GETITEMRECT all use
// it, so a click lands on the tab that was drawn there. Clicks and arrow keys pass through
// ChooseByUser, which consults the parent; the TCM messages change the record directly. Changes to
// tabs or selection invalidate the window, and Paint redraws it from the record.
struct Tab {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  // Index into tabs, or -1 for none; the first insert into an empty control turns -1 into 0.
  int selection = -1;
  bool focused = false;
  HFONT font = nullptr;
};

// ControlFont sends WM_GETFONT back to this same window, so the row follows the font last set. The
// old font must be selected again before the DC is released. A text height of 16 gives a row of
// 22.
int RowHeight(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return static_cast<int>(metrics.tmHeight) + 6;
}

int TextWidth(HWND hwnd, const std::u16string& text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return static_cast<int>(size.cx);
}

// The index must be valid, as nothing is checked here; callers test it or loop within the count.
// With texts 30 and 40 pixels wide, tab 0 spans 2 to 44 and tab 1 spans 44 to 96. PtInRect leaves
// out the right edge, so x = 44 belongs to tab 1 alone. Each call measures all the tabs before it
// too.
RECT TabRect(HWND hwnd, const TabState& state, int index) {
  const int height = RowHeight(hwnd);
  int x = 2;
  for (int i = 0; i < index; ++i) x += TextWidth(hwnd, state.tabs[static_cast<size_t>(i)].text) + 12;
  return RECT{x, 2, x + TextWidth(hwnd, state.tabs[static_cast<size_t>(index)].text) + 12, 2 + height};
}

int HitTest(HWND hwnd, const TabState& state, POINT p) {
  for (int i = 0; i < static_cast<int>(state.tabs.size()); ++i) {
    RECT r = TabRect(hwnd, state, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// The header is on the stack and valid only while the parent handles the message. Without a parent
// the answer is 0, which lets TCN_SELCHANGING pass.
LRESULT Notify(HWND hwnd, UINT code) {
  NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  HWND parent = GetParent(hwnd);
  return parent != nullptr ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

void ChooseByUser(HWND hwnd, TabState* state, int index) {
  // The key handler relies on this test: Left on tab 0 asks for -1 and Right on the last tab asks
  // for the count, and both end here without wrapping round. A click on the selected tab sends
  // nothing.
  if (index < 0 || index >= static_cast<int>(state->tabs.size()) || index == state->selection) return;
  if (Notify(hwnd, TCN_SELCHANGING) != 0) return;
  // The parent may have destroyed the control while answering, which frees the record, so this
  // test has to come before state is used again.
  if (!IsWindow(hwnd)) return;
  state->selection = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  // Sent last, so a parent that asks for TCM_GETCURSEL in its handler gets the new index.
  Notify(hwnd, TCN_SELCHANGE);
}

void Paint(HWND hwnd, const TabState& state, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT body = client;
  // The body starts one pixel above the bottom of the tabs: with a row of 22 it begins at 23 while
  // they end at 24. It is drawn first so that the tabs lie over its top edge.
  body.top = 2 + RowHeight(hwnd) - 1;
  FillColour(dc, body, GetSysColor(COLOR_WINDOW));
  FrameColour(dc, body, GetSysColor(COLOR_BTNSHADOW));
  for (int i = 0; i < static_cast<int>(state.tabs.size()); ++i) {
    RECT r = TabRect(hwnd, state, i);
    // Growth is for drawing only; HitTest keeps to the plain rectangle.
    if (i == state.selection) InflateRect(&r, 1, 1);
    FillColour(dc, r, GetSysColor(i == state.selection ? COLOR_WINDOW : COLOR_3DLIGHT));
    FrameColour(dc, r, GetSysColor(COLOR_BTNSHADOW));
    DrawControlText(dc, hwnd, state.tabs[static_cast<size_t>(i)].text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                    GetSysColor(COLOR_WINDOWTEXT));
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TabState* state = ControlStateFor<TabState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  const int count = static_cast<int>(state->tabs.size());
  switch (message) {
    // Asks the dialog manager to leave the arrow keys to this control instead of moving the focus
    // with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lparam);
      if (item == nullptr) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
      if ((item->mask & TCIF_PARAM) != 0) tab.param = item->lParam;
      // A position past the end appends: 99 with three tabs becomes 3. A negative one becomes 0.
      const int at = std::clamp(static_cast<int>(wparam), 0, count);
      state->tabs.insert(state->tabs.begin() + at, std::move(tab));
      // An insert at or before the selected tab moves that tab one place on, so the index follows
      // it: selection 1 with an insert at 0 becomes 2.
      if (state->selection < 0) state->selection = 0;
      else if (state->selection >= at && count > 0) ++state->selection;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lparam);
      if (item == nullptr || static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return FALSE;
      Tab& tab = state->tabs[wparam];
      if (message == TCM_SETITEMW) {
        if ((item->mask & TCIF_TEXT) != 0) tab.text = item->pszText != nullptr ? item->pszText : u"";
        if ((item->mask & TCIF_PARAM) != 0) tab.param = item->lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      // cchTextMax counts the terminator, so "General" with room for 4 comes back as "Gen" and a
      // zero. The test for a positive size keeps the subtraction below from going negative.
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
        const size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy(tab.text.begin(), tab.text.begin() + static_cast<std::ptrdiff_t>(n), item->pszText);
        item->pszText[n] = 0;
      }
      if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.param;
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      state->tabs.clear();
      state->selection = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return state->selection;
    case TCM_SETCURSEL: {
      const int old = state->selection;
      // Out of range leaves the selection alone and answers -1; success answers the previous
      // index.
      if (static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return -1;
      state->selection = static_cast<int>(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT:
      if (lparam == 0 || static_cast<int>(wparam) < 0 || static_cast<int>(wparam) >= count) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = TabRect(hwnd, *state, static_cast<int>(wparam));
      return TRUE;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lparam);
      if (info == nullptr) return -1;
      const int index = HitTest(hwnd, *state, info->pt);
      info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return index;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lparam);
      if (r == nullptr) return 0;
      // With a row of 22 this is 28, so a window of (0, 0, 200, 100) has the display area (4, 28,
      // 196, 96), and the other branch adds the same amounts back.
      const int top = 2 + RowHeight(hwnd) + 4;
      if (wparam != 0) {  // display area to window
        r->left -= 4;
        r->top -= top;
        r->right += 4;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->top += top;
        r->right -= 4;
        r->bottom -= 4;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const int index = HitTest(hwnd, *state, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      // Only a control with WS_TABSTOP takes the focus, and it does so before the parent is asked
      // about the tab.
      if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0 && GetFocus() != hwnd) SetFocus(hwnd);
      ChooseByUser(hwnd, state, index);
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_LEFT) ChooseByUser(hwnd, state, state->selection - 1);
      else if (wparam == VK_RIGHT) ChooseByUser(hwnd, state, state->selection + 1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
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
