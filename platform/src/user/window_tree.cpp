// Questions about the window tree and its simple state: parents, owners, siblings,
// children, control ids, visibility, enabling, and the text through WM_SETTEXT/WM_GETTEXT.
#include "qdwin/kernel.h"
#include "user/focus.h"
#include "user/message_send.h"
#include "user/window.h"
#include "user/window_class.h"
#include "user/window_position.h"

namespace qdwin::user {
namespace {

// Answers questions about parents, owners, siblings and children, and makes the few changes that
// go with them: a new parent, enabling and the window text. Handles are first turned into live
// windows, and a failed lookup ends the call with null, zero or FALSE. Walks along sibling lists
// hold the tree lock, while callbacks and messages run after it is released. Text is set and
// fetched through messages, so the window procedure has its say, but searches compare the stored
// text.
void CollectDescendants(Window* window, std::vector<WindowRef>* out) {
  for (Window* child = window->first_child; child; child = child->next) {
    out->emplace_back(child);
    CollectDescendants(child, out);
  }
}

// A class registered under that name is compared by atom. Otherwise the names are compared without
// regard to case, but not if `class_name` is an atom in pointer form, which must not be read as a
// string.
bool ClassMatches(const Window& window, LPCWSTR class_name) {
  if (!class_name) return true;
  WindowClass* wanted = FindWindowClass(class_name, window.instance);
  if (wanted) return wanted->atom == window.window_class->atom;
  return !IS_INTRESOURCE(class_name) && lstrcmpiW(class_name, window.window_class->name.c_str()) == 0;
}

// Reads the stored text instead of sending WM_GETTEXT, so no window procedure runs while
// FindWindowExW holds the tree lock.
bool TextMatches(const Window& window, LPCWSTR text) {
  return !text || lstrcmpiW(text, window.text.c_str()) == 0;
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API BOOL IsChild(HWND parent, HWND hwnd) {
  Window* ancestor = LiveWindow(parent);
  Window* window = LiveWindow(hwnd);
  if (!ancestor || !window) return FALSE;
  // The climb stops at the first window that is not a child, so ownership does not count, and a
  // window is not its own child.
  for (Window* w = window; w->IsChild() && w->parent; w = w->parent) {
    if (w->parent == ancestor) return TRUE;
  }
  return FALSE;
}

QDWIN_API HWND GetParent(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return nullptr;
  if (window->IsChild()) return HandleOf(window->parent);
  if (window->style & WS_POPUP) return HandleOf(window->owner);
  return nullptr;
}

QDWIN_API HWND SetParent(HWND hwnd, HWND new_parent) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || window->IsDesktop()) return nullptr;
  Window* parent = new_parent ? LiveWindowOrError(new_parent) : Desktop();
  if (!parent) return nullptr;
  if (IsSelfOrAncestor(window, parent)) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a window cannot go inside itself
    return nullptr;
  }
  // Read before LinkChild gives the window its new parent, as the old one is the return value.
  Window* old = window->parent;
  {
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    Unlink(window);
    LinkChild(parent, window, nullptr);
  }
  // The window rectangle keeps its numbers, now measured from the new parent. SWP_FRAMECHANGED
  // makes the procedure work out its client area again.
  SetPosition(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return HandleOf(old);
}

QDWIN_API HWND GetWindow(HWND hwnd, UINT relation) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  Window* parent = window->parent;
  switch (relation) {
    // The desktop has no parent, so it counts as its own first and last sibling.
    case GW_HWNDFIRST: return parent ? HandleOf(parent->first_child) : hwnd;
    case GW_HWNDLAST: return parent ? HandleOf(parent->last_child) : hwnd;
    case GW_HWNDNEXT: return HandleOf(window->next);
    case GW_HWNDPREV: return HandleOf(window->prev);
    case GW_OWNER: return HandleOf(window->owner);
    case GW_CHILD: return HandleOf(window->first_child);
    case GW_ENABLEDPOPUP:
      for (Window* w = Desktop()->first_child; w; w = w->next) {
        if (w->owner == window && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return w->Handle();
      }
      return nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

QDWIN_API HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop()->Handle(), GW_CHILD); }

QDWIN_API HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || window->IsDesktop()) return nullptr;
  switch (flags) {
    // For a top-level window this gives the desktop, where GetParent gives the owner or null.
    case GA_PARENT: return HandleOf(window->parent);
    case GA_ROOT: return HandleOf(TopLevelOf(window));
    case GA_ROOTOWNER: {
      // Goes on from the top-level window along its owners: a dialog owned by a second dialog that
      // the main window owns leads to the main window.
      Window* root = TopLevelOf(window);
      while (root->owner) root = root->owner;
      return root->Handle();
    }
    default: return nullptr;
  }
}

QDWIN_API int GetDlgCtrlID(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  return window ? static_cast<int>(window->id) : 0;
}

QDWIN_API HWND GetDlgItem(HWND dialog, int id) {
  Window* window = LiveWindowOrError(dialog);
  if (!window) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  // Looks at direct children only. If several share an id, the first in sibling order is returned.
  for (Window* child = window->first_child; child; child = child->next) {
    if (static_cast<int>(child->id) == id) return child->Handle();
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

QDWIN_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lparam) {
  Window* window = parent ? LiveWindowOrError(parent) : Desktop();
  if (!window || !callback) return FALSE;
  // The windows are listed first and the callbacks run without the lock, so a callback may create,
  // move or destroy windows. New ones are not visited, and destroyed ones are skipped by the
  // alive() test.
  std::vector<WindowRef> all;
  {
    std::lock_guard<std::recursive_mutex> lock(TreeMutex());
    // With a parent the whole subtree is listed, each window ahead of its own children; without
    // one, only the top-level windows.
    if (parent) CollectDescendants(window, &all);
    else for (Window* w = window->first_child; w; w = w->next) all.emplace_back(w);
  }
  for (WindowRef& w : all) {
    if (w.alive() && !callback(w->Handle(), lparam)) return FALSE;
  }
  return TRUE;
}

QDWIN_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam) { return EnumChildWindows(nullptr, callback, lparam); }

QDWIN_API HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
  Window* window = parent ? LiveWindowOrError(parent) : Desktop();
  if (!window) return nullptr;
  Window* after = child_after ? LiveWindowOrError(child_after) : nullptr;
  // The starting point must be a direct child of the searched window. Passing the last result back
  // in continues the search behind it.
  if (child_after && (!after || after->parent != window)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  for (Window* w = after ? after->next : window->first_child; w; w = w->next) {
    if (w->life != Life::Dead && ClassMatches(*w, class_name) && TextMatches(*w, window_name)) return w->Handle();
  }
  return nullptr;
}

QDWIN_API HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  return FindWindowExW(nullptr, nullptr, class_name, window_name);
}

QDWIN_API BOOL IsWindowVisible(HWND hwnd) {
  Window* window = LiveWindow(hwnd);
  return window && IsVisibleOnScreen(window);
}

QDWIN_API BOOL IsWindowEnabled(HWND hwnd) {
  Window* window = LiveWindow(hwnd);
  return window && !(window->style & WS_DISABLED);
}

QDWIN_API BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  BOOL was_disabled = (window->style & WS_DISABLED) != 0;
  // Nothing to change, so no WM_ENABLE is sent. `!enable` is 0 or 1 just like `was_disabled`, so
  // any nonzero `enable` counts as TRUE.
  if (was_disabled == !enable) return was_disabled;
  WindowRef hold(window);
  if (enable) {
    window->style &= ~static_cast<DWORD>(WS_DISABLED);
  } else {
    window->style |= WS_DISABLED;
    DropInputOnDisable(window);
  }
  // Dropping the input may have led to the window's destruction, hence the test before the
  // message.
  if (hold.alive()) SendTo(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

QDWIN_API BOOL IsWindowUnicode(HWND hwnd) { return LiveWindow(hwnd) != nullptr; }

QDWIN_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  // Windows of this tree belong to the calling process, so its id is the answer for any live
  // handle.
  if (process_id) *process_id = GetCurrentProcessId();
  return window->thread_id;
}

QDWIN_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return FALSE;
  return SendTo(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

QDWIN_API int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !buffer || capacity <= 0) return 0;
  // Leaves an empty string in the buffer if the procedure writes nothing.
  buffer[0] = 0;
  return static_cast<int>(SendTo(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

QDWIN_API int GetWindowTextLengthW(HWND hwnd) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  return static_cast<int>(SendTo(window, WM_GETTEXTLENGTH, 0, 0));
}
