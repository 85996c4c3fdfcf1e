// CreateWindowExW and DestroyWindow, in the message order of Windows.
//
// Creation: WH_CBT HCBT_CREATEWND, WM_GETMINMAXINFO (sizing frames and overlapped windows),
// WM_NCCREATE (FALSE: WM_NCDESTROY, null), WM_NCCALCSIZE, WM_CREATE (-1: destroyed with
// WM_DESTROY and WM_NCDESTROY, null), WM_SIZE, WM_MOVE, WM_PARENTNOTIFY up the parent chain,
// then ShowWindow for WS_VISIBLE.
// Destruction: WM_PARENTNOTIFY, hiding, owned windows, then WM_DESTROY to the window and
// each descendant parents first, then WM_NCDESTROY children first; the handle dies after
// its WM_NCDESTROY.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/caret.h"
#include "user/child_index.h"
#include "user/clipboard.h"
#include "user/focus.h"
#include "user/hooks.h"
#include "user/invalidation.h"
#include "user/message_send.h"
#include "user/system_metrics.h"
#include "user/thread_state.h"
#include "user/timers.h"
#include "user/window.h"
#include "user/window_class.h"
#include "user/window_position.h"

namespace qdwin::user {
namespace {

// Creates and destroys windows while sending the messages that go with each stage. A CreateRequest
// is adjusted in place for implied styles and default placement, then NewWindow makes and links
// the object and Create sends its messages. Destroy hides the window, takes its owned windows
// along and walks the subtree twice, ending in Retire for the windows still alive. Handlers and
// hooks can destroy a window midway, so the code holds a WindowRef and checks alive() and
// destroy_sent before going on.
struct CreateRequest {
  DWORD ex_style;
  LPCWSTR class_name;
  LPCWSTR window_name;
  DWORD style;
  int x, y, cx, cy;
  HWND parent_handle;
  HMENU menu;
  HINSTANCE instance;
  LPVOID params;
};

// WM_PARENTNOTIFY goes up the chain while the windows are children without NOPARENTNOTIFY.
void NotifyParents(Window* window, UINT event) {
  WindowRef current(window);
  // The event is in the low word and the ID's low 16 bits are in the high word: WM_CREATE, which
  // is 1, from ID 5 gives 0x00050001. Ancestors further up still get the original window's ID and
  // handle, not those of the child in between.
  WPARAM wparam = MAKEWPARAM(event, static_cast<WORD>(window->id));
  while (current->IsChild() && !(current->ex_style & WS_EX_NOPARENTNOTIFY)) {
    Window* parent = current->parent;
    if (!parent || parent->IsDesktop() || parent->life == Life::Dead) return;
    SendTo(parent, WM_PARENTNOTIFY, wparam, reinterpret_cast<LPARAM>(window->Handle()));
    current = WindowRef(parent);
  }
}

// The last step of every window: out of the tree, out of the handle table.
void Retire(Window* window) {
  HWND hwnd = window->Handle();
  KillWindowTimers(hwnd);
  CurrentThread().queue.DropWindow(hwnd);
  DestroyCaretOf(hwnd);
  ForgetPaint(window);
  {
    // Both steps share one lock, so a thread walking the tree with the mutex held does not meet a
    // dead window that is still linked.
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    Unlink(window);
    RetireHandle(window);
  }
  // Balances the count taken in NewWindow; while it is above 0, UnregisterClassW refuses the
  // class. It comes before Release, which may delete the window.
  window->window_class->windows.fetch_sub(1);
  Release(window);  // the tree's reference
}

void SendDestroyMessages(Window* window) {
  if (window->destroy_sent || window->life == Life::Dead) return;
  // A child that owns the clipboard renders its promises before it goes, as the top does.
  ClipboardOwnerDestroyed(window);
  // Checked again because rendering clipboard promises can run handlers that destroy this window.
  if (window->destroy_sent || window->life == Life::Dead) return;
  // Set before WM_DESTROY goes out, so a handler that calls DestroyWindow on this window returns
  // at once instead of starting over.
  window->destroy_sent = true;
  window->life = Life::Destroying;
  DestroyCaretOf(window->Handle());
  SendTo(window, WM_DESTROY, 0, 0);
  // ChildrenOf returns a snapshot of references, so handlers may unlink or destroy siblings during
  // the loop; those already gone are skipped.
  for (WindowRef& child : ChildrenOf(window)) {
    if (child.alive()) SendDestroyMessages(child.get());
  }
}

// Children go first, so a window still has its handle when its descendants get WM_NCDESTROY. The
// caller must hold a reference, because Retire gives up the tree's one and life is read after
// handlers have run.
void FreeWindow(Window* window) {
  if (window->life == Life::Dead) return;
  for (WindowRef& child : ChildrenOf(window)) {
    if (child.alive()) FreeWindow(child.get());
  }
  if (window->life == Life::Dead) return;  // freed by a child's handler
  SendTo(window, WM_NCDESTROY, 0, 0);
  if (window->life != Life::Dead) Retire(window);
}

BOOL Destroy(Window* window) {
  if (window->IsDesktop() || window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (window->destroy_sent) return TRUE;  // already on its way
  if (AnyHooks(WH_CBT) && CallHookChain(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(window->Handle()), 0)) {
    return FALSE;
  }
  WindowRef hold(window);
  NotifyParents(window, WM_DESTROY);
  if (hold.alive() && !window->destroy_sent && (window->style & WS_VISIBLE)) {
    SetPosition(window, nullptr, 0, 0, 0, 0,
                SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  // A handler run by the hiding may have begun or finished the destruction already, which counts
  // as success.
  if (!hold.alive() || window->destroy_sent) return TRUE;
  // An owned window goes through the full Destroy, so it gets its own hook call and a veto can
  // leave it standing.
  for (WindowRef& owned : OwnedWindowsOf(window)) {
    if (owned.alive()) Destroy(owned.get());
  }
  if (!hold.alive() || window->destroy_sent) return TRUE;
  ClipboardOwnerDestroyed(window);
  ReleaseInputFrom(window);
  if (!hold.alive() || window->destroy_sent) return TRUE;
  SendDestroyMessages(window);
  FreeWindow(window);
  return TRUE;
}

void ApplyDefaultPlacement(CreateRequest& r) {
  bool overlapped = !(r.style & (WS_CHILD | WS_POPUP));
  RECT work = WorkArea();
  // For an overlapped window a default x makes the given y irrelevant; a child or popup keeps its
  // y unless that is CW_USEDEFAULT too.
  if (r.x == CW_USEDEFAULT) {
    r.x = 0;
    r.y = overlapped ? 0 : r.y;
    if (r.y == CW_USEDEFAULT) r.y = 0;
  }
  // The width decides for both sizes: on a 1920 by 1040 work area an overlapped window becomes
  // 1440 by 780, whatever height was given.
  if (r.cx == CW_USEDEFAULT) {
    r.cx = overlapped ? (work.right - work.left) * 3 / 4 : 0;
    r.cy = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
  }
  r.cx = std::max(r.cx, 0);
  r.cy = std::max(r.cy, 0);
}

// The styles Windows adds by itself.
void ApplyImpliedStyles(CreateRequest& r) {
  if (!(r.style & (WS_CHILD | WS_POPUP))) r.style |= WS_CLIPSIBLINGS | WS_CAPTION;
  // Must follow the line above: WS_CAPTION contains WS_DLGFRAME, so an overlapped window that
  // asked for no frame still gets WS_EX_WINDOWEDGE.
  if ((r.ex_style & WS_EX_DLGMODALFRAME) || (r.style & (WS_DLGFRAME | WS_THICKFRAME))) r.ex_style |= WS_EX_WINDOWEDGE;
  else r.ex_style &= ~static_cast<DWORD>(WS_EX_WINDOWEDGE);
}

Window* NewWindow(const CreateRequest& r, WindowClass* window_class, Window* parent, Window* owner) {
  auto* window = new Window();
  window->window_class = window_class;
  window->procedure = window_class->procedure;
  // The window starts hidden; Create reads WS_VISIBLE from the request and calls ShowWindow once
  // the creation messages are through.
  window->style = r.style & ~static_cast<DWORD>(WS_VISIBLE);
  window->ex_style = r.ex_style;
  window->instance = r.instance;
  window->id = reinterpret_cast<UINT_PTR>(r.menu);
  window->thread_id = CurrentThread().thread_id;
  window->owner = owner;
  window->extra.assign(static_cast<size_t>(window_class->window_extra), 0);
  window->window_rect = RECT{r.x, r.y, r.x + r.cx, r.y + r.cy};
  window->client_rect = window->window_rect;
  window->has_scroll_info = (r.style & (WS_VSCROLL | WS_HSCROLL)) != 0;
  // Nothing is linked or counted yet, so a plain delete is enough here.
  if (!AssignHandle(window)) {
    delete window;
    return nullptr;
  }
  window_class->windows.fetch_add(1);
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  if (parent->IsDesktop()) {
    Window* after = nullptr;
    // Skips the leading topmost windows: with T1, T2, N1 in order, a normal window goes between T2
    // and N1. A new topmost window leaves after null and goes to the front.
    for (Window* w = parent->first_child; w && (w->ex_style & WS_EX_TOPMOST) && !(r.ex_style & WS_EX_TOPMOST); w = w->next) after = w;
    LinkChild(parent, window, after);
  } else {
    LinkChildAtBottom(parent, window);
  }
  return window;
}

bool ResolveParent(const CreateRequest& r, Window** parent, Window** owner) {
  *parent = Desktop();
  *owner = nullptr;
  if (r.parent_handle && r.parent_handle != HWND_MESSAGE) {
    Window* given = LiveWindowOrError(r.parent_handle);
    if (!given) return false;
    if (r.style & WS_CHILD) *parent = given;
    else if (!given->IsDesktop()) *owner = TopLevelOf(given);
  } else if (r.style & WS_CHILD) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return false;
  }
  return true;
}

bool CreationRefusedByHook(Window* window, CREATESTRUCTW* cs) {
  if (!AnyHooks(WH_CBT)) return false;
  CBT_CREATEWNDW info{cs, HWND_TOP};
  return CallHookChain(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(window->Handle()),
                       reinterpret_cast<LPARAM>(&info)) != 0;
}

HWND Create(CreateRequest r) {
  CurrentThread();
  WindowClass* window_class = FindWindowClass(r.class_name, r.instance);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window *parent, *owner;
  if (!ResolveParent(r, &parent, &owner)) return nullptr;
  ApplyImpliedStyles(r);
  ApplyDefaultPlacement(r);
  Window* window = NewWindow(r, window_class, parent, owner);
  if (!window) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  WindowRef hold(window);
  CREATESTRUCTW cs{r.params, r.instance, r.menu, r.parent_handle, r.cy, r.cx, r.y, r.x,
                   static_cast<LONG>(r.style), r.window_name, r.class_name, r.ex_style};
  if (CreationRefusedByHook(window, &cs)) {
    Retire(window);
    return nullptr;
  }
  if (WantsMinMaxInfo(r.style)) {
    ClampToMinMax(window, &r.cx, &r.cy);
    window->window_rect = RECT{r.x, r.y, r.x + r.cx, r.y + r.cy};
    window->client_rect = window->window_rect;
    NoteWindowRectChanged(window);
    // The handlers of WM_NCCREATE and WM_CREATE must see the clamped size, not the requested one.
    cs.cx = r.cx;
    cs.cy = r.cy;
  }
  if (!hold.alive() || window->destroy_sent) return nullptr;
  if (!SendTo(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    window->destroy_sent = true;  // no WM_DESTROY for a window that never was
    FreeWindow(window);
    return nullptr;
  }
  if (!hold.alive() || window->destroy_sent) return nullptr;
  // The handler receives the window rectangle and turns it in place into the client rectangle,
  // both in parent coordinates.
  RECT client = window->window_rect;
  SendTo(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  window->client_rect = client;
  if (!hold.alive() || window->destroy_sent) return nullptr;
  if (SendTo(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (hold.alive()) Destroy(window);
    return nullptr;
  }
  if (!hold.alive() || window->destroy_sent) return nullptr;
  window->life = Life::Alive;
  SendSizeAndMoveAfterCreate(window);
  if (hold.alive()) NotifyParents(window, WM_CREATE);
  if (hold.alive() && (r.style & WS_VISIBLE)) ShowWindow(window->Handle(), SW_SHOW);
  // Showing the window runs handlers too, so its handle is returned only if it outlived them.
  return hold.alive() && !window->destroy_sent ? window->Handle() : nullptr;
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID create_params) {
  return Create(CreateRequest{ex_style, class_name, window_name, style, x, y, width, height, parent, menu,
                              instance, create_params});
}

QDWIN_API BOOL DestroyWindow(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  return Destroy(window);
}

QDWIN_API BOOL IsWindow(HWND hwnd) { return LiveWindow(hwnd) != nullptr; }
