// Window objects: handles, references, the desktop and the tree links.
//
// An object is deleted when its last reference goes, which is never before its handle died
// (the tree's own reference is dropped by RetireHandle's caller after WM_NCDESTROY).
#include "user/window.h"

#include "qdwin/kernel.h"
#include "user/child_index.h"
#include "user/system_metrics.h"
#include "user/window_class.h"

namespace qdwin::user {
namespace {

std::atomic<uint32_t> live_windows{0};

}  // namespace

// Window handles retired so far. A handle found live stays live until the next retirement,
// so the last look-up of a thread answers again while this count is unchanged: a caller
// asking several questions of one window (place, parent, visibility, then a move) finds it
// in the table once.
constinit std::atomic<uint64_t> retired_windows{0};
constinit thread_local LastWindowLookup last_window_lookup [[gnu::tls_model("initial-exec")]] = {0, nullptr, 0};
constinit thread_local Window* innermost_delivery [[gnu::tls_model("initial-exec")]] = nullptr;

Window* LookUpWindowHandle(uint64_t value) {
  // The count is read before the table: a retirement after it makes the remembered answer stale.
  const uint64_t retired = retired_windows.load(std::memory_order_acquire);
  auto* window = static_cast<Window*>(LookupHandle(HandleKind::Window, value));
  if (window) last_window_lookup = LastWindowLookup{value, window, retired};
  return window;
}

void NoteInvalidWindowHandle() { SetLastError(ERROR_INVALID_WINDOW_HANDLE); }

void DeleteWindowObject(Window* window) { delete window; }

std::recursive_mutex& TreeMutex() {
  static auto* mutex = new std::recursive_mutex();  // never destroyed: windows may die at exit
  return *mutex;
}

Window* Desktop() {
  static Window* desktop = [] {
    auto* window = new Window();
    window->window_class = DesktopClass();
    window->procedure = window->window_class->procedure;
    window->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    window->window_rect = RECT{0, 0, kScreenWidth, kScreenHeight};
    window->client_rect = window->window_rect;
    window->life = Life::Alive;
    window->handle = AddHandle(HandleKind::Window, window);
    return window;
  }();
  return desktop;
}

void LinkChild(Window* parent, Window* child, Window* insert_after) {
  child->parent = parent;
  child->prev = insert_after;
  child->next = insert_after ? insert_after->next : parent->first_child;
  if (child->next) child->next->prev = child;
  else parent->last_child = child;
  if (insert_after) insert_after->next = child;
  else parent->first_child = child;
  NoteChildLinked(child);
}

void LinkChildAtBottom(Window* parent, Window* child) { LinkChild(parent, child, parent->last_child); }

void Unlink(Window* child) {
  Window* parent = child->parent;
  if (!parent) return;
  NoteChildUnlinking(child);
  if (child->prev) child->prev->next = child->next;
  else parent->first_child = child->next;
  if (child->next) child->next->prev = child->prev;
  else parent->last_child = child->prev;
  child->next = child->prev = nullptr;
}

std::vector<WindowRef> ChildrenOf(Window* window) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  std::vector<WindowRef> children;
  for (Window* child = window->first_child; child; child = child->next) children.emplace_back(child);
  return children;
}

std::vector<WindowRef> OwnedWindowsOf(Window* window) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  std::vector<WindowRef> owned;
  for (Window* top = Desktop()->first_child; top; top = top->next) {
    if (top->owner == window) owned.emplace_back(top);
  }
  return owned;
}

bool AssignHandle(Window* window) {
  window->handle = AddHandle(HandleKind::Window, window);
  if (!window->handle) return false;
  live_windows.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void RetireHandle(Window* window) {
  if (window->life == Life::Dead) return;
  // Counted before and after: a thread that read the count before the first finds the handle
  // live; one that filled its look-up in between holds a count the second one ends.
  retired_windows.fetch_add(1, std::memory_order_acq_rel);
  RemoveHandle(HandleKind::Window, window->handle);
  window->life = Life::Dead;
  retired_windows.fetch_add(1, std::memory_order_acq_rel);
  live_windows.fetch_sub(1, std::memory_order_relaxed);
}

uint32_t LiveWindowCount() { return live_windows.load(std::memory_order_relaxed); }

bool IsSelfOrAncestor(const Window* ancestor, const Window* window) {
  for (const Window* w = window; w; w = w->parent) {
    if (w == ancestor) return true;
  }
  return false;
}

Window* TopLevelOf(Window* window) {
  Window* desktop = Desktop();
  while (window && window->parent && window->parent != desktop) window = window->parent;
  return window;
}

bool IsVisibleOnScreen(const Window* window) {
  for (const Window* w = window; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

}  // namespace qdwin::user
