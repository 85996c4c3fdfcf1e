// SetWindowPos, MoveWindow and ShowWindow.
#include "user/window_position.h"

#include <algorithm>

#include "qdwin/kernel.h"
#include "user/child_index.h"
#include "user/focus.h"
#include "user/invalidation.h"
#include "user/message_send.h"
#include "user/system_metrics.h"
#include "user/window_class.h"
#include "user/window_geometry.h"

namespace qdwin::user {
namespace {

// Moves, sizes, restacks, shows and hides windows, with SetPosition as the common way in.
// SetPosition offers the request to the window procedure in WM_WINDOWPOSCHANGING, and
// FinishPosition turns the flags that are left into rectangles, z-order, visibility, paint
// requests and activation. PlainMove is a shorter path for a child that only changes place, and it
// falls back to FinishPosition when the procedure asks for more. Both work from rectangles copied
// before the first message, and check that the window is still alive before storing new ones.
// Minimising, maximising and restoring change the style first and then take the same path.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Rectangle arithmetic of the move path, without a call through the exported functions.
void Shift(RECT* r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsTopmost(const Window* w) { return (w->ex_style & WS_EX_TOPMOST) != 0; }

// The last sibling a non-topmost top-level window must stay below.
Window* LastTopmostSibling(Window* parent, Window* except) {
  // The scan ends at the first sibling without WS_EX_TOPMOST, so it relies on topmost windows
  // standing together at the front of the list. Null means there is none to stay below.
  Window* last = nullptr;
  for (Window* w = parent->first_child; w && IsTopmost(w); w = w->next) {
    if (w != except) last = w;
  }
  return last;
}

// Picks the sibling to stand behind, then unlinks and relinks under one hold of the tree lock, so
// that others who take the lock never find the window missing from its parent. A null `after` puts
// it in front of all its siblings.
void Reorder(Window* window, HWND insert_after) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  Window* parent = window->parent;
  bool top_level = parent == Desktop();
  Window* after = nullptr;
  if (insert_after == HWND_BOTTOM) {
    // The window is about to be unlinked, so it cannot serve as its own anchor: when it is already
    // last, the sibling before it is used instead.
    after = parent->last_child == window ? window->prev : parent->last_child;
  } else if (insert_after == HWND_TOPMOST) {
    if (top_level) window->ex_style |= WS_EX_TOPMOST;
  } else if (insert_after == HWND_NOTOPMOST || insert_after == HWND_TOP) {
    if (insert_after == HWND_NOTOPMOST) window->ex_style &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    if (top_level && !IsTopmost(window)) after = LastTopmostSibling(parent, window);
  } else {
    Window* sibling = LiveWindow(insert_after);
    // A handle that is dead, has another parent or is the window itself leaves the order as it
    // was. This return must come before Unlink, or the window would drop out of the tree.
    if (!sibling || sibling->parent != parent || sibling == window) return;
    after = sibling;
  }
  Unlink(window);
  LinkChild(parent, window, after);
}

// What a size change leaves to paint: all of the client for CS_HREDRAW/CS_VREDRAW in the
// direction that changed, else only the newly exposed strips.
void InvalidateAfterResize(Window* window, const RECT& old_client) {
  // ClientArea reads the window's current client rectangle, so the new one has to be stored before
  // this is called; the old size comes only from `old_client`.
  RECT area = ClientArea(*window);
  int old_width = Width(old_client), old_height = Height(old_client);
  UINT class_style = window->window_class->style;
  bool width_changed = Width(area) != old_width, height_changed = Height(area) != old_height;
  if ((width_changed && (class_style & CS_HREDRAW)) || (height_changed && (class_style & CS_VREDRAW))) {
    Invalidate(window, nullptr, true, InvalidateChildren::No);
    return;
  }
  // Growing from 100x50 to 120x60 gives the strips {100, 0, 120, 60} and {0, 50, 120, 60}, which
  // share the corner. A direction that shrinks adds no strip.
  if (Width(area) > old_width) {
    RECT strip{old_width, 0, area.right, area.bottom};
    Invalidate(window, &strip, true, InvalidateChildren::No);
  }
  if (Height(area) > old_height) {
    RECT strip{0, old_height, area.right, area.bottom};
    Invalidate(window, &strip, true, InvalidateChildren::No);
  }
}

// Drops the parts of a request that would change nothing, so that the procedure sees only real
// changes. Expects x, y, cx and cy to be filled in already, even where SWP_NOMOVE or SWP_NOSIZE is
// set, since it compares them with the current rectangle.
UINT FixRedundantFlags(const Window& window, const WINDOWPOS& pos) {
  UINT flags = pos.flags;
  if (pos.cx == Width(window.window_rect) && pos.cy == Height(window.window_rect)) flags |= SWP_NOSIZE;
  if (pos.x == window.window_rect.left && pos.y == window.window_rect.top) flags |= SWP_NOMOVE;
  bool visible = (window.style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is no change, so at most one of the two flags
  // survives here.
  if (visible) flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
  else flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
  if (window.IsChild()) flags |= SWP_NOACTIVATE;
  return flags;
}

// All three SWP_NO bits must be set and no frame or visibility change asked for. FinishPosition
// then ends without WM_WINDOWPOSCHANGED.
bool NothingChanged(UINT flags) {
  UINT none = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  return (flags & none) == none && !(flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
}

// If the procedure left both flags set, showing wins. A window that is hidden also loses its
// pending update, as there is nothing on screen to paint.
void ApplyVisibility(Window* window, UINT flags) {
  if (flags & SWP_SHOWWINDOW) {
    window->style |= WS_VISIBLE;
    if (!(flags & SWP_NOREDRAW)) {
      Invalidate(window, nullptr, true, InvalidateChildren::Yes);
      window->update.frame = true;
    }
  } else if (flags & SWP_HIDEWINDOW) {
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    ClearUpdate(window, true);
  }
}

}  // namespace

bool WantsMinMaxInfo(DWORD style) {
  // WS_OVERLAPPED has the value zero and cannot be tested for, so an overlapped window is known by
  // having neither WS_POPUP nor WS_CHILD.
  return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

MINMAXINFO DefaultMinMaxInfo(const Window& window) {
  // Adjusting an empty rectangle leaves just the frame in it: left is zero or negative and right
  // zero or positive. Subtracting the one and adding the other widens the size: with a work area
  // 1000 wide and insets of -8 and 8, the width is 1016.
  RECT insets{};
  AdjustWindowRectEx(&insets, window.style, FALSE, window.ex_style);
  RECT work = WorkArea();
  MINMAXINFO info{};
  info.ptMaxSize = POINT{Width(work) - insets.left + insets.right, Height(work) - insets.top + insets.bottom};
  info.ptMaxPosition = POINT{work.left + insets.left, work.top + insets.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  return info;
}

void ClampToMinMax(Window* window, int* cx, int* cy) {
  MINMAXINFO info = DefaultMinMaxInfo(*window);
  // The procedure may rewrite `info`. The maximum is applied first and the minimum last, so if the
  // answers contradict each other the minimum wins.
  SendTo(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  *cx = std::max(std::min(*cx, static_cast<int>(info.ptMaxTrackSize.x)), static_cast<int>(info.ptMinTrackSize.x));
  *cy = std::max(std::min(*cy, static_cast<int>(info.ptMaxTrackSize.y)), static_cast<int>(info.ptMinTrackSize.y));
}

namespace {

// What SetPosition does after WM_WINDOWPOSCHANGING, for any flags the procedure left.
BOOL FinishPosition(Window* window, const WindowRef& hold, const RECT& old_window, const RECT& old_client,
                    WINDOWPOS& pos) {
  RECT new_window = old_window;
  // pos.x and pos.y are the wanted top left corner, not a distance, so the shift is their
  // difference from the old corner and the size stays the same.
  if (!(pos.flags & SWP_NOMOVE)) Shift(&new_window, pos.x - old_window.left, pos.y - old_window.top);
  if (!(pos.flags & SWP_NOSIZE)) {
    // A negative size becomes zero, so right and bottom never fall before left and top.
    new_window.right = new_window.left + std::max(pos.cx, 0);
    new_window.bottom = new_window.top + std::max(pos.cy, 0);
  }
  RECT new_client = old_client;
  // Without a WM_NCCALCSIZE the client area keeps its size and its offset inside the window, so it
  // simply travels with the window's corner.
  Shift(&new_client, new_window.left - old_window.left, new_window.top - old_window.top);
  if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
    // The first rectangle goes in as the new window rectangle and comes back as the new client
    // rectangle; the other two tell the procedure where the window and its client area were.
    NCCALCSIZE_PARAMS params{{new_window, old_window, old_client}, &pos};
    SendTo(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    // Nothing has been stored yet, so a window destroyed by its own procedure is left untouched.
    // Until here the procedure also still sees the old rectangles on the window.
    if (!hold.alive()) return FALSE;
    new_client = params.rgrc[0];
  }
  window->window_rect = new_window;
  window->client_rect = new_client;
  if (!Same(new_window, old_window)) NoteWindowRectChanged(window);
  if (!(pos.flags & SWP_NOZORDER)) Reorder(window, pos.hwndInsertAfter);
  ApplyVisibility(window, pos.flags);
  if (!(pos.flags & SWP_NOREDRAW)) {
    // A move at the same size exposes nothing of the window's own client area.
    if (Width(new_client) != Width(old_client) || Height(new_client) != Height(old_client)) {
      // Comes after the new rectangles are stored, because the new client size is read from the
      // window.
      InvalidateAfterResize(window, old_client);
    }
    if (pos.flags & SWP_FRAMECHANGED) window->update.frame = true;
    NoteFrameDirty(window);
  }
  if (!(pos.flags & SWP_NOACTIVATE) && (window->style & WS_VISIBLE)) ActivateWindow(window, false);
  if (pos.flags & SWP_HIDEWINDOW) ActivateOtherIfActive(window);
  if (NothingChanged(pos.flags)) return TRUE;
  // From here on `pos` is rewritten from a request into a report of what happened. The two client
  // flags decide later, in SendMoveAndSize, whether WM_SIZE and WM_MOVE are sent.
  if (Width(new_client) == Width(old_client) && Height(new_client) == Height(old_client)) {
    pos.flags |= SWP_NOCLIENTSIZE;
  }
  if (new_client.left == old_client.left && new_client.top == old_client.top) pos.flags |= SWP_NOCLIENTMOVE;
  pos.x = new_window.left;
  pos.y = new_window.top;
  pos.cx = Width(new_window);
  pos.cy = Height(new_window);
  SendTo(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// A child window moved at its size, keeping its z-order, activation and visibility: what a
// scroll step does to hundreds of object windows. Flags these bits must be exactly so.
constexpr UINT kPlainMoveMask = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                                SWP_SHOWWINDOW | SWP_HIDEWINDOW;
// SWP_NOMOVE is in the mask but not here, so a call that does not move at all fails the test.
// SWP_NOREDRAW, SWP_NOCOPYBITS and SWP_NOSENDCHANGING lie outside the mask and do not keep a move
// off the short path.
constexpr UINT kPlainMove = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// The general road for such a move, without its arithmetic for sizes, frames, z-order and
// visibility: the rectangles shift, nothing of the client area is exposed, the update area
// stays as it was. Whatever else the procedure asks for in WM_WINDOWPOSCHANGING goes the
// general road.
BOOL PlainMove(Window* window, HWND insert_after, int x, int y, UINT flags) {
  HeldDelivery hold(window);
  const RECT old_window = window->window_rect, old_client = window->client_rect;
  WINDOWPOS pos{window->Handle(), insert_after, x, y, Width(old_window), Height(old_window), flags};
  // Set before the message, so the procedure can tell that the window is already in place. It may
  // still clear the flag and give another position.
  if (x == old_window.left && y == old_window.top) pos.flags |= SWP_NOMOVE;
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    SendTo(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!hold.alive()) return FALSE;
    // SWP_NOMOVE is left out of the comparison because both of its values can be handled below. If
    // the procedure clears SWP_NOSIZE to change the size, for example, the bits no longer match
    // and the full path takes over with the same `pos`.
    if ((pos.flags & kPlainMoveMask & ~static_cast<UINT>(SWP_NOMOVE)) != kPlainMove) {
      return FinishPosition(window, hold.ref(), old_window, old_client, pos);
    }
  }
  // Nothing is left to do, and no WM_WINDOWPOSCHANGED follows, just as NothingChanged decides on
  // the full path.
  if (pos.flags & SWP_NOMOVE) return TRUE;
  const int dx = pos.x - old_window.left, dy = pos.y - old_window.top;
  if (dx != 0 || dy != 0) {
    Shift(&window->window_rect, dx, dy);
    Shift(&window->client_rect, dx, dy);
    NoteWindowRectChanged(window);
  }
  pos.flags |= SWP_NOCLIENTSIZE;
  // Happens when the procedure wrote the old position back without setting SWP_NOMOVE: the message
  // below is still sent, but it must not lead to a WM_MOVE.
  if (dx == 0 && dy == 0) pos.flags |= SWP_NOCLIENTMOVE;
  pos.x = window->window_rect.left;
  pos.y = window->window_rect.top;
  pos.cx = Width(old_window);
  pos.cy = Height(old_window);
  SendTo(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

}  // namespace

BOOL SetPosition(Window* window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  if (window->IsDesktop()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // SWP_NOACTIVATE is masked out of both sides, as a child gets that flag in any case; it is added
  // in the call so that PlainMove finds the exact bits it compares with.
  if (window->IsChild() && (flags & kPlainMoveMask & ~static_cast<UINT>(SWP_NOACTIVATE)) == (kPlainMove & ~static_cast<UINT>(SWP_NOACTIVATE))) {
    return PlainMove(window, insert_after, x, y, flags | SWP_NOACTIVATE);
  }
  WindowRef hold(window);
  const RECT old_window = window->window_rect, old_client = window->client_rect;
  WINDOWPOS pos{window->Handle(), insert_after, x, y, cx, cy, flags};
  // The caller's size or position counts for nothing under these flags, so the current values
  // replace it. The procedure then reads true numbers, and FixRedundantFlags compares like with
  // like.
  if (flags & SWP_NOSIZE) {
    pos.cx = Width(old_window);
    pos.cy = Height(old_window);
  }
  if (flags & SWP_NOMOVE) {
    pos.x = old_window.left;
    pos.y = old_window.top;
  }
  pos.flags = FixRedundantFlags(*window, pos);
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    SendTo(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!hold.alive()) return FALSE;
  }
  return FinishPosition(window, hold, old_window, old_client, pos);
}

// SWP_FRAMECHANGED forces the WM_NCCALCSIZE although nothing moves; the zeros are ignored because
// of the other flags. WM_WINDOWPOSCHANGED follows as well, so a client area that changed size is
// reported.
void RecomputeFrame(Window* window) {
  SetPosition(window, nullptr, 0, 0, 0, 0,
              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace {

WPARAM SizeKind(const Window& window) {
  if (window.style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (window.style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

// Width and height are packed into 16 bits each, so a larger value loses its high bits.
void SendSize(Window* window) {
  RECT area = ClientArea(*window);
  SendTo(window, WM_SIZE, SizeKind(*window), MAKELPARAM(area.right, area.bottom));
}

// Coordinates may be negative and travel as 16-bit words, so -8 arrives as 0xFFF8 and the receiver
// must sign-extend it.
void SendMove(Window* window) {
  SendTo(window, WM_MOVE, 0, MAKELPARAM(window->client_rect.left, window->client_rect.top));
}

}  // namespace

void SendMoveAndSize(Window* window, UINT flags) {
  if (!(flags & SWP_NOCLIENTMOVE)) SendMove(window);
  // The WM_MOVE handler may have destroyed the window, so its state is looked at again before
  // WM_SIZE.
  if (!(flags & SWP_NOCLIENTSIZE) && window->life != Life::Dead) SendSize(window);
}

void SendSizeAndMoveAfterCreate(Window* window) {
  SendSize(window);
  if (window->life != Life::Dead) SendMove(window);
}

}  // namespace qdwin::user

using namespace qdwin::user;

namespace {

// Minimised and maximised windows remember where they were.
struct Placement {
  // A child becomes a 160x28 box in the parent's lower left corner: with a client area 600 high,
  // {0, 572, 160, 600}. Other windows are parked far off the screen at the same size.
  static RECT MinimizedRect(const Window& window) {
    if (window.IsChild()) {
      RECT parent = ClientArea(*window.parent);
      return RECT{0, parent.bottom - 28, 160, parent.bottom};
    }
    return RECT{-32000, -32000, -32000 + 160, -32000 + 28};
  }
  static RECT MaximizedRect(const Window& window) {
    if (window.IsChild()) return ClientArea(*window.parent);
    MINMAXINFO info = DefaultMinMaxInfo(window);
    return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
  }
};

void MoveToState(Window* window, DWORD state, const RECT& rect, UINT extra_flags) {
  bool from_normal = !(window->style & (WS_MINIMIZE | WS_MAXIMIZE));
  // Saved only when leaving the normal state. Going from minimised to maximised keeps the
  // rectangle from before, instead of remembering the small box as the place to return to.
  if (from_normal) window->restore_rect = window->window_rect;
  // The style has to change before SetPosition, since the WM_SIZE that may follow takes its kind
  // from these bits. A `state` of 0 means normal.
  window->style = (window->style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE)) | state;
  SetPosition(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
              SWP_FRAMECHANGED | SWP_NOZORDER | extra_flags);
}

// Returns whether the window was visible before the call, not whether the command worked.
// Visibility is settled first, then the minimised, maximised or normal state.
BOOL Show(Window* window, int command) {
  WindowRef hold(window);
  BOOL was_visible = (window->style & WS_VISIBLE) != 0;
  // Children and the commands that must not activate also keep their z-order. For the rest, the
  // null insert_after passed below equals HWND_TOP and brings the window forward.
  UINT no_activate = (window->IsChild() || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE ||
                      command == SW_SHOWMINNOACTIVE) ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    SendTo(window, WM_SHOWWINDOW, FALSE, 0);
    if (hold.alive()) {
      SetPosition(window, nullptr, 0, 0, 0, 0,
                  SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return was_visible;
  }
  if (!was_visible) {
    SendTo(window, WM_SHOWWINDOW, TRUE, 0);
    if (!hold.alive()) return was_visible;
    SetPosition(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | no_activate);
  }
  switch (command) {
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: case SW_FORCEMINIMIZE:
      if (!(window->style & WS_MINIMIZE)) MoveToState(window, WS_MINIMIZE, Placement::MinimizedRect(*window), no_activate);
      break;
    case SW_SHOWMAXIMIZED:
      if (!(window->style & WS_MAXIMIZE)) MoveToState(window, WS_MAXIMIZE, Placement::MaximizedRect(*window), no_activate);
      break;
    case SW_RESTORE: case SW_SHOWNORMAL: case SW_SHOWDEFAULT:
      if (window->style & (WS_MINIMIZE | WS_MAXIMIZE)) MoveToState(window, 0, window->restore_rect, no_activate);
      break;
    default:
      break;
  }
  return was_visible;
}

}  // namespace

QDWIN_API BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  return SetPosition(window, insert_after, x, y, cx, cy, flags);
}

QDWIN_API void QdMoveChildWindows(HWND parent, QDCHILDMOVE* moves, UINT count, HWND* moving) {
  // What a loop over GetWindowRect, GetParent, IsWindowVisible and SetWindowPos would do,
  // with one handle lookup a window: a scroll step moves hundreds of object windows.
  Window* owner = LiveWindowOrError(parent);
  // Target positions are relative to the parent's client area, while ScreenWindowRect gives screen
  // positions. With the origin at (100, 50), a window at (130, 90) compares as (30, 40).
  const POINT origin = owner != nullptr ? ClientOrigin(*owner) : POINT{0, 0};
  // The windows and their handle slots lie scattered in memory: all of them are asked for
  // at once, and arrive side by side, before the first message goes out. Only addresses are
  // taken here (a slot may hold any kind of object); each window is looked up at its turn,
  // as a host may destroy one meanwhile.
  for (UINT i = 0; i < count; ++i) qdwin::PrefetchHandle(qdwin::FromHandle(moves[i].window));
  for (UINT i = 0; i < count; ++i) {
    if (const auto* w = static_cast<const Window*>(qdwin::PeekHandle(qdwin::FromHandle(moves[i].window)))) {
      __builtin_prefetch(&w->handle);
      __builtin_prefetch(&w->parent);
      __builtin_prefetch(&w->window_rect);
      __builtin_prefetch(&w->life);
    }
  }
  for (UINT i = 0; i < count; ++i) {
    QDCHILDMOVE& m = moves[i];
    // Set before the lookup, so that a dead window or one with another parent keeps this answer
    // when the loop skips it. The array has to stay valid throughout, because window procedures
    // run while `m` points into it.
    m.result = QDCM_LEFT;
    Window* window = LiveWindowOrError(m.window);
    if (window == nullptr) continue;
    const RECT now = ScreenWindowRect(*window);
    const bool in_place = now.left - origin.x == m.to.x && now.top - origin.y == m.to.y;
    if (!in_place) {
      // GetParent's answer: the parent of a child, the owner of a pop-up.
      const Window* above = window->IsChild() ? window->parent : (window->style & WS_POPUP) ? window->owner : nullptr;
      if (HandleOf(above) != parent) continue;
    }
    m.result = QDCM_IN_PLACE;
    if (in_place) continue;
    // For a child these flags meet the test for PlainMove; SWP_NOCOPYBITS and SWP_NOREDRAW do not
    // count in it.
    UINT how = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (!IsVisibleOnScreen(window)) how |= SWP_NOREDRAW;
    // While the messages of this move run, the caller's variable names the window being moved; it
    // is null again between windows.
    if (moving != nullptr) *moving = m.window;
    SetPosition(window, nullptr, m.to.x, m.to.y, 0, 0, how);
    if (moving != nullptr) *moving = nullptr;
    m.result = QDCM_MOVED;
  }
}

QDWIN_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

QDWIN_API BOOL ShowWindow(HWND hwnd, int command) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || window->IsDesktop()) return FALSE;
  return Show(window, command);
}

QDWIN_API BOOL IsIconic(HWND hwnd) {
  Window* window = LiveWindow(hwnd);
  return window && (window->style & WS_MINIMIZE);
}

QDWIN_API BOOL IsZoomed(HWND hwnd) {
  Window* window = LiveWindow(hwnd);
  return window && (window->style & WS_MAXIMIZE);
}
