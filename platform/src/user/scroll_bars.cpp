// The standard scroll bars of windows (SB_HORZ, SB_VERT) and the one bar of a scroll bar
// control (SB_CTL), which changes no style and no frame.
//
// What stays true after every call: min <= max, page <= max - min + 1, and pos and track
// position lie in min .. max - max(page - 1, 0). A bar is shown while its range is
// scrollable (min < max and page <= max - min); a change of range or page shows or hides it,
// or with SIF_DISABLENOSCROLL disables it instead, and showing or hiding recomputes the
// client area through WM_NCCALCSIZE (then WM_SIZE), as on Windows.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/window.h"
#include "user/window_position.h"

namespace qdwin::user {
namespace {

DWORD StyleBitOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

ScrollBarState* BarOf(Window* window, int bar) {
  if (bar == SB_CTL) return &window->bars[0];  // a scroll bar control keeps its one bar here
  if (bar != SB_HORZ && bar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &window->bars[bar == SB_VERT ? 1 : 0];
}

int LastPosition(const ScrollBarState& s) {
  return s.max - std::max(static_cast<int>(s.page) - 1, 0);
}

void ClampBar(ScrollBarState& s) {
  UINT span = static_cast<UINT>(s.max - s.min) + 1;
  if (s.page > span) s.page = span;
  int last = std::max(LastPosition(s), s.min);
  s.pos = std::clamp(s.pos, s.min, last);
  s.track_pos = std::clamp(s.track_pos, s.min, last);
}

bool IsScrollable(const ScrollBarState& s) {
  return s.min < s.max && s.page <= static_cast<UINT>(s.max - s.min);
}

void ShowBars(Window* window, DWORD bits, bool show) {
  window->has_scroll_info = true;
  DWORD wanted = show ? (window->style | bits) : (window->style & ~bits);
  if (wanted == window->style) return;
  window->style = wanted;
  RecomputeFrame(window);
}

bool ValidInfo(LPCSCROLLINFO info) {
  // The record without nTrackPos is accepted, as on Windows.
  return info && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(int));
}

int SetInfo(Window* window, int bar, const SCROLLINFO& info) {
  ScrollBarState* s = BarOf(window, bar);
  if (!s) return 0;
  window->has_scroll_info = true;
  if (info.fMask & SIF_PAGE) s->page = info.nPage;
  if (info.fMask & SIF_RANGE) {
    bool valid = info.nMin <= info.nMax && static_cast<UINT>(info.nMax - info.nMin) < 0x80000000u;
    s->min = valid ? info.nMin : 0;
    s->max = valid ? info.nMax : 0;
  }
  if (info.fMask & SIF_POS) s->pos = info.nPos;
  if ((info.fMask & SIF_TRACKPOS) && info.cbSize == sizeof(SCROLLINFO)) s->track_pos = info.nTrackPos;
  ClampBar(*s);
  int position = s->pos;
  if (bar != SB_CTL && (info.fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL))) {
    bool scrollable = IsScrollable(*s);
    if (!scrollable && (info.fMask & SIF_DISABLENOSCROLL)) {
      s->disabled_arrows = ESB_DISABLE_BOTH;
      ShowBars(window, StyleBitOf(bar), true);
    } else {
      if (scrollable) s->disabled_arrows = ESB_ENABLE_BOTH;
      ShowBars(window, StyleBitOf(bar), scrollable);
    }
  }
  return position;
}

ScrollBarState* ReadableBar(HWND hwnd, int bar) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return nullptr;
  if (bar != SB_CTL && !window->has_scroll_info && !(window->style & (WS_VSCROLL | WS_HSCROLL))) {
    SetLastError(ERROR_NO_SCROLLBARS);
    return nullptr;
  }
  return BarOf(window, bar);
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL /*redraw*/) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  if (!ValidInfo(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowRef hold(window);
  const int position = SetInfo(window, bar, *info);
  if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
  return position;
}

QDWIN_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  ScrollBarState* s = ReadableBar(hwnd, bar);
  if (!s || !ValidInfo(info)) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if ((info->fMask & SIF_TRACKPOS) && info->cbSize == sizeof(SCROLLINFO)) info->nTrackPos = s->track_pos;
  return TRUE;
}

QDWIN_API int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  ScrollBarState* s = BarOf(window, bar);
  if (!s) return 0;
  int old = s->pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

QDWIN_API int GetScrollPos(HWND hwnd, int bar) {
  ScrollBarState* s = ReadableBar(hwnd, bar);
  return s ? s->pos : 0;
}

QDWIN_API BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
  if (!LiveWindowOrError(hwnd)) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

QDWIN_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minimum, LPINT maximum) {
  ScrollBarState* s = ReadableBar(hwnd, bar);
  if (!s || !minimum || !maximum) return FALSE;
  *minimum = s->min;
  *maximum = s->max;
  return TRUE;
}

QDWIN_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : 0;
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowRef hold(window);
  ShowBars(window, bits, show != FALSE);
  return TRUE;
}

QDWIN_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    ScrollBarState* s = BarOf(window, b);
    if (!s) return FALSE;
    changed = changed || s->disabled_arrows != arrows;
    s->disabled_arrows = arrows;
  }
  return changed;
}
