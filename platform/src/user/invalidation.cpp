// Invalidation, validation, BeginPaint/EndPaint, UpdateWindow, RedrawWindow, ScrollWindowEx.
#include "user/invalidation.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "user/caret.h"
#include "user/child_index.h"
#include "user/message_send.h"
#include "user/thread_state.h"
#include "user/window_geometry.h"
#include "user/window_paint.h"
#include "user/window_position.h"

namespace qdwin::user {
namespace {

// Keeps each window's pending paint work in its `update` and turns it into WM_PAINT, WM_NCPAINT
// and WM_ERASEBKGND. Invalidation adds to that state, validation and BeginPaint take from it, and
// SyncCount then brings this process-wide count and the paint list into line. The message loop's
// TakePaintMessage and the direct path of PaintNow both test the count first, so an idle process
// skips the tree walk. Code that changes `update` directly has to call SyncCount or NoteFrameDirty
// afterwards, or the count no longer matches the windows.
std::atomic<int> windows_to_paint{0};

// The windows counted in windows_to_paint, so that a parent of many children can learn
// that none below it waits without visiting each child.
std::mutex& PaintListMutex() {
  // Guards the list and the slot numbers. MayWaitBelow takes it while holding the tree mutex, so
  // code that holds this one must not go on to take the tree mutex.
  static std::mutex mutex;
  return mutex;
}
std::vector<Window*>& PaintList() {
  static std::vector<Window*> list;
  return list;
}

// Call only when the counted state really changes, as SyncCount and ForgetPaint check first; a
// repeated call would move the count twice for one window.
void SetCounted(Window* window, bool counted) {
  window->paint_counted = counted;
  windows_to_paint.fetch_add(counted ? 1 : -1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(PaintListMutex());
  std::vector<Window*>& list = PaintList();
  if (counted) {
    // The window remembers its index, so it can be removed later without a search.
    window->paint_slot = static_cast<int>(list.size());
    list.push_back(window);
    return;
  }
  const int slot = window->paint_slot;
  window->paint_slot = -1;
  // The slot is used only if the list really holds this window there; otherwise another window's
  // entry would be dropped.
  if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != window) return;
  // The last entry fills the gap, so removal costs the same for any list length. Removing A from
  // [A, B, C] gives [C, B], and C's slot changes from 2 to 0. Order in the list therefore means
  // nothing.
  list[static_cast<size_t>(slot)] = list.back();
  list[static_cast<size_t>(slot)]->paint_slot = slot;
  list.pop_back();
}

// Walking a few ancestor chains is cheaper than visiting this many children.
constexpr int kFewWaiting = 16;

// False only when no window below this one waits to be painted.
bool MayWaitBelow(Window* window) {
  // With more than 16 windows waiting the answer is true without looking: a wrong true only costs
  // the caller a walk over the children.
  if (windows_to_paint.load(std::memory_order_relaxed) > kFewWaiting) return true;
  std::lock_guard<std::recursive_mutex> tree(TreeMutex());
  std::lock_guard<std::mutex> lock(PaintListMutex());
  for (const Window* waiting : PaintList()) {
    // The climb starts at the parent, so a window that itself waits does not count as being below
    // itself.
    for (const Window* p = waiting->parent; p != nullptr; p = p->parent) {
      if (p == window) return true;
    }
  }
  return false;
}

bool NeedsPaint(const Window& window) {
  // A pending erase alone is no reason to paint; it is carried out along with one of these three.
  return !IsRectEmpty(&window.update.rect) || window.update.frame || window.update.internal;
}

// The children whose window rectangles meet the rectangle: a window with many children far
// outside the area (objects placed along a long document) is walked without taking a
// reference to each.
std::vector<WindowRef> ChildrenMeeting(Window* window, const RECT& area) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  std::vector<WindowRef> children;
  for (Window* child : ChildrenMeetingRect(window, area)) children.emplace_back(child);
  return children;
}

// The children that need painting or have children of their own: the others are passed
// over without a reference taken.
std::vector<WindowRef> ChildrenToPaint(Window* window) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  std::vector<WindowRef> children;
  for (Window* child = window->first_child; child; child = child->next) {
    // A clean child with children of its own is kept, because something deeper may be waiting.
    if (NeedsPaint(*child) || child->first_child != nullptr) children.emplace_back(child);
  }
  return children;
}

void SyncCount(Window* window) {
  // A dead window never counts, whatever its update state still says.
  bool needs = NeedsPaint(*window) && window->life != Life::Dead;
  if (needs == window->paint_counted) return;
  SetCounted(window, needs);
}

// A parent client rectangle seen from a child's client coordinates.
RECT InChildClient(const Window& child, const RECT& parent_rect) {
  RECT r = parent_rect;
  // A child's client_rect is in its parent's client coordinates. With its client origin at (20,
  // 30), the parent rectangle (25, 35, 40, 50) becomes (5, 5, 20, 20).
  OffsetRect(&r, -child.client_rect.left, -child.client_rect.top);
  return r;
}

// Depth first, testing each window before its children, which puts a parent's WM_PAINT ahead of
// theirs. The starting level itself is not tested. The caller holds the tree mutex, since the
// sibling links are followed without references.
Window* FindDirty(Window* level, DWORD thread_id, const MessageFilter& filter) {
  for (Window* w = level->first_child; w; w = w->next) {
    // Skips the whole subtree: nothing below a hidden or dead window is painted.
    if (!(w->style & WS_VISIBLE) || w->life == Life::Dead) continue;
    if (w->thread_id == thread_id && NeedsPaint(*w)) {
      // The filter judges a WM_PAINT made up for this window; if it refuses, the search goes on
      // into the children.
      MSG probe{w->Handle(), WM_PAINT, 0, 0, 0, {}, 0};
      if (filter.Accepts(probe)) return w;
    }
    if (Window* inner = FindDirty(w, thread_id, filter)) return inner;
  }
  return nullptr;
}

void EraseNow(Window* window) {
  if (window->update.frame) {
    // Each flag is cleared before its message goes out, so a request that the handler makes while
    // it runs is kept instead of wiped.
    window->update.frame = false;
    SendTo(window, WM_NCPAINT, 1, 0);
  }
  // The WM_NCPAINT handler may have destroyed the window, so its life is looked at again. The
  // update rectangle stays as it is: erasing does not validate.
  if (window->update.erase && window->life != Life::Dead) {
    window->update.erase = false;
    HDC dc = CreateWindowPaintDC(window->Handle(), window->update.rect);
    SendTo(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseWindowPaintDC(window->Handle(), dc);
  }
  SyncCount(window);
}

}  // namespace

void NoteFrameDirty(Window* window) { SyncCount(window); }

void Invalidate(Window* window, const RECT* rect, bool erase, InvalidateChildren children) {
  // Returns before the children too, as none of them can be seen either.
  if (!IsVisibleOnScreen(window)) return;
  RECT area = ClientArea(*window);
  RECT target = area;
  if (rect && !IntersectRect(&target, rect, &area)) SetRectEmpty(&target);
  if (!IsRectEmpty(&target)) {
    // The update area is one rectangle, so the union is a bounding box: (0, 0, 10, 10) with (90,
    // 90, 100, 100) gives (0, 0, 100, 100).
    UnionRect(&window->update.rect, &window->update.rect, &target);
    // Only ever switched on here: a later call without erase does not cancel an erase already
    // asked for.
    if (erase) window->update.erase = true;
    SyncCount(window);
  }
  bool into_children = children == InvalidateChildren::Yes ||
                       (children == InvalidateChildren::ByStyle && !(window->style & WS_CLIPCHILDREN));
  if (!into_children) return;
  RECT whole = rect ? *rect : area;
  for (WindowRef& child : ChildrenMeeting(window, whole)) {
    RECT overlap;
    if (!child.alive() || !IntersectRect(&overlap, &whole, &child->window_rect)) continue;
    // The rectangles differ when the child has a non-client part such as a border, which then
    // needs WM_NCPAINT.
    if (!EqualRect(&child->window_rect, &child->client_rect)) child->update.frame = true;
    RECT inside = InChildClient(*child, overlap);
    Invalidate(child.get(), &inside, erase, children);
    // Needed when the overlap touches only the child's border: the inner call then finds nothing
    // in the client area and does not sync, yet the frame flag has been set.
    SyncCount(child.get());
  }
}

// Leaves a pending frame in place; ClearUpdate is the one that drops everything. Without a
// rectangle the internal paint request goes too, with one it stays.
void Validate(Window* window, const RECT* rect, bool children) {
  UpdateState& update = window->update;
  if (!rect) {
    update.rect = RECT{};
    update.erase = false;
    update.internal = false;
  } else {
    // SubtractRect cuts only where a rectangle remains. From (0, 0, 100, 100), taking (0, 0, 100,
    // 40) leaves (0, 40, 100, 100), but taking (20, 20, 40, 40) changes nothing, so the area may
    // stay too large but never too small.
    SubtractRect(&update.rect, &update.rect, rect);
    if (IsRectEmpty(&update.rect)) {
      update.rect = RECT{};
      // With no area left there is no background to erase.
      update.erase = false;
    }
  }
  SyncCount(window);
  if (!children) return;
  for (WindowRef& child : ChildrenOf(window)) {
    if (!child.alive()) continue;
    if (!rect) {
      Validate(child.get(), nullptr, true);
      continue;
    }
    RECT inside = InChildClient(*child, *rect);
    Validate(child.get(), &inside, true);
  }
}

void ClearUpdate(Window* window, bool descendants) {
  window->update = UpdateState{};
  SyncCount(window);
  if (!descendants) return;
  for (WindowRef& child : ChildrenOf(window)) {
    if (child.alive()) ClearUpdate(child.get(), true);
  }
}

bool TakePaintMessage(const MessageFilter& filter, MSG* out) {
  if (windows_to_paint.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  // Nothing here empties the update rectangle, so the same window is found again on later calls
  // until BeginPaint or a validation clears it.
  Window* dirty = FindDirty(Desktop(), CurrentThread().thread_id, filter);
  if (!dirty) return false;
  dirty->update.internal = false;  // an internal paint asks for one WM_PAINT
  *out = MSG{dirty->Handle(), WM_PAINT, 0, 0, GetTickCount(), {}, 0};
  return true;
}

void PaintNow(Window* window, bool children) {
  // The WM_PAINT handler may destroy the window, which is still used afterwards.
  WindowRef hold(window);
  if (IsVisibleOnScreen(window) && NeedsPaint(*window)) {
    // Cleared before the send, so an internal paint requested by the handler itself survives.
    window->update.internal = false;
    SendTo(window, WM_PAINT, 0, 0);
  }
  // Nothing anywhere waits to be painted: no child needs a visit.
  if (!children || windows_to_paint.load(std::memory_order_relaxed) == 0) return;
  if (!MayWaitBelow(window)) return;
  // The children are gathered under the tree lock, which is released before any message is sent; a
  // handler may destroy a later sibling, hence the check in the loop.
  for (WindowRef& child : ChildrenToPaint(window)) {
    if (child.alive()) PaintNow(child.get(), true);
  }
}

void ForgetPaint(Window* window) {
  window->update = UpdateState{};
  // The paint list holds plain pointers, so a window being destroyed has to leave it, or
  // MayWaitBelow would follow a dangling one. The test keeps the count from dropping twice.
  if (window->paint_counted) SetCounted(window, false);
}

}  // namespace qdwin::user

using namespace qdwin::user;

namespace {

Window* WindowOrDesktop(HWND hwnd) { return hwnd ? LiveWindowOrError(hwnd) : Desktop(); }

// The exposed part of a scrolled area: what the moved pixels no longer cover.
RECT ExposedBy(const RECT& area, const RECT& moved) {
  RECT exposed;
  // In an area (0, 0, 100, 100) scrolled up by 10, the moved part is (0, 0, 100, 90) and (0, 90,
  // 100, 100) is exposed. A diagonal scroll leaves an L shape, which SubtractRect cannot express,
  // so the whole area is returned.
  SubtractRect(&exposed, &area, &moved);
  return exposed;
}

// The children a scroll moves: all of them, or those meeting the scrolled rectangle. They
// are picked under the lock from the children's index, so that a window with many children
// out of the rectangle neither visits nor holds them.
std::vector<WindowRef> ChildrenToScroll(Window* window, const RECT* scroll) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  if (scroll == nullptr) return ChildrenOf(window);
  std::vector<WindowRef> children;
  for (Window* child : ChildrenMeetingRect(window, *scroll)) children.emplace_back(child);
  return children;
}

void ScrollChildren(Window* window, const RECT* scroll, int dx, int dy) {
  for (WindowRef& child : ChildrenToScroll(window, scroll)) {
    if (!child.alive()) continue;
    // window_rect is relative to the parent, so adding the offsets is enough. The zero size and
    // null order are ignored because of SWP_NOSIZE and SWP_NOZORDER.
    SetPosition(child.get(), nullptr, child->window_rect.left + dx, child->window_rect.top + dy, 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
}

}  // namespace

QDWIN_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* window = WindowOrDesktop(hwnd);
  if (!window) return FALSE;
  Invalidate(window, rect, erase != FALSE, InvalidateChildren::ByStyle);
  return TRUE;
}

QDWIN_API BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* window = WindowOrDesktop(hwnd);
  if (!window) return FALSE;
  Validate(window, rect, false);
  return TRUE;
}

QDWIN_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  if (erase && window->update.erase) EraseNow(window);
  // Read after the erase, whose handler may have invalidated more.
  if (rect) *rect = window->update.rect;
  return !IsRectEmpty(&window->update.rect);
}

QDWIN_API int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !region) return ERROR;
  if (erase && window->update.erase) EraseNow(window);
  const RECT r = window->update.rect;
  if (IsRectEmpty(&r)) return SetRectRgn(region, 0, 0, 0, 0) ? NULLREGION : ERROR;
  // The area is a single rectangle, so COMPLEXREGION is never returned.
  return SetRectRgn(region, r.left, r.top, r.right, r.bottom) ? SIMPLEREGION : ERROR;
}

QDWIN_API BOOL UpdateWindow(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  PaintNow(window, true);
  return TRUE;
}

QDWIN_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  Window* window = WindowOrDesktop(hwnd);
  if (!window) return FALSE;
  WindowRef hold(window);
  // A region takes precedence over the rectangle and is widened to the whole client area.
  const RECT* target = region ? nullptr : rect;
  InvalidateChildren children = (flags & RDW_ALLCHILDREN) ? InvalidateChildren::Yes
                                : (flags & RDW_NOCHILDREN) ? InvalidateChildren::No
                                                           : InvalidateChildren::ByStyle;
  if (flags & RDW_INVALIDATE) {
    Invalidate(window, target, (flags & RDW_ERASE) != 0, children);
    // Invalidate ignores hidden windows, and these direct writes have to repeat the test to keep
    // to that rule.
    if ((flags & RDW_FRAME) && IsVisibleOnScreen(window)) window->update.frame = true;
    if ((flags & RDW_INTERNALPAINT) && IsVisibleOnScreen(window)) window->update.internal = true;
  }
  if (flags & RDW_VALIDATE) {
    // Validating without a rectangle clears the internal request, so it is saved and put back
    // unless RDW_NOINTERNALPAINT asks for its removal.
    bool internal = window->update.internal;
    Validate(window, target, children == InvalidateChildren::Yes);
    if (!(flags & RDW_NOINTERNALPAINT)) window->update.internal = internal;
    if (flags & RDW_NOFRAME) window->update.frame = false;
    if (flags & RDW_NOERASE) window->update.erase = false;
  }
  NoteFrameDirty(window);
  // Updating takes precedence over erasing alone, since BeginPaint erases as part of the paint.
  if (flags & RDW_UPDATENOW) PaintNow(window, children != InvalidateChildren::No);
  else if (flags & RDW_ERASENOW) EraseNow(window);
  return TRUE;
}

QDWIN_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !paint) return nullptr;
  WindowRef hold(window);
  HideCaretForPaint(hwnd);
  // The frame goes first, before the update rectangle is read, so whatever its handler invalidates
  // is still part of this paint.
  if (window->update.frame) {
    window->update.frame = false;
    SendTo(window, WM_NCPAINT, 1, 0);
  }
  RECT area = ClientArea(*window);
  RECT rect;
  if (!IntersectRect(&rect, &window->update.rect, &area)) rect = RECT{};
  bool erase = window->update.erase;
  // The window is validated here, not in EndPaint, and before WM_ERASEBKGND is sent: anything
  // invalidated from now on leads to another WM_PAINT.
  window->update = UpdateState{};
  SyncCount(window);
  *paint = PAINTSTRUCT{};
  paint->hdc = CreateWindowPaintDC(hwnd, rect);
  paint->rcPaint = rect;
  // A zero result means the handler did not erase, and fErase then tells the caller to do so.
  if (erase) paint->fErase = SendTo(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  return paint->hdc;
}

QDWIN_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint) ReleaseWindowPaintDC(hwnd, paint->hdc);
  ShowCaretAfterPaint(hwnd);
  return TRUE;
}

QDWIN_API int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                             HRGN /*update_region*/, LPRECT update_rect, UINT flags) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return ERROR;
  WindowRef hold(window);
  RECT area = ClientArea(*window);
  RECT source = area, bounds = area;
  if (scroll && !IntersectRect(&source, scroll, &area)) source = RECT{};
  if (clip && !IntersectRect(&bounds, clip, &area)) bounds = RECT{};
  RECT visible_source, moved = source;
  // Both the part that leaves and the part that arrives are limited to the clip rectangle, so
  // nothing outside it is reported as exposed.
  if (!IntersectRect(&visible_source, &source, &bounds)) visible_source = RECT{};
  OffsetRect(&moved, dx, dy);
  if (!IntersectRect(&moved, &moved, &bounds)) moved = RECT{};
  RECT exposed = ExposedBy(visible_source, moved);
  RECT& update = window->update.rect;
  RECT inside;
  if (IntersectRect(&inside, &update, &source)) {  // the invalid part moves with the pixels
    RECT shifted = inside;
    OffsetRect(&shifted, dx, dy);
    if (!IntersectRect(&shifted, &shifted, &bounds)) shifted = RECT{};
    // If the update area lay wholly in the source it simply moves; otherwise the old area stays
    // and the shifted part is added. With source (0, 0, 100, 50), update (0, 40, 100, 60) and dy
    // -10, the result is (0, 30, 100, 60).
    if (EqualRect(&inside, &update)) update = shifted;
    else UnionRect(&update, &update, &shifted);
    // The shifted area may have been clipped away entirely, which takes the window off the paint
    // list.
    SyncCount(window);
  }
  if (flags & SW_SCROLLCHILDREN) ScrollChildren(window, scroll, dx, dy);
  if ((flags & SW_INVALIDATE) && hold.alive()) {
    Invalidate(window, &exposed, (flags & SW_ERASE) != 0, InvalidateChildren::No);
  }
  if (update_rect) *update_rect = exposed;
  return IsRectEmpty(&exposed) ? NULLREGION : SIMPLEREGION;
}

QDWIN_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move along only when the whole client area is scrolled.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}
