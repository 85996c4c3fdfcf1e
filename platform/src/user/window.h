// The window object behind a HWND, its reference count and the window tree.
//
// A window is reached only through its handle (handle kind Window) while it lives; the
// handle dies right after WM_NCDESTROY. The object itself lives on while anything holds a
// reference: the tree holds one from creation until the handle dies, and every running
// window procedure call holds one (WindowRef), so a procedure may destroy its own window
// and return safely. What stays true:
// - `parent` is the desktop for top-level windows and null only for the desktop itself;
// - siblings form a doubly linked list in z-order, `first_child` on top;
// - `window_rect` and `client_rect` are in the parent's client coordinates (the screen
//   for top-level windows), and the client rectangle lies inside the window rectangle;
// - the scroll bar visibility is the WS_VSCROLL / WS_HSCROLL bit of `style`.
// The tree links are guarded by TreeMutex(); a window's own fields belong to the thread
// that drives it, as on Windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "qdwin/user.h"

namespace qdwin::user {

struct WindowClass;
class ChildIndex;
struct ChildIndexDeleter {
  void operator()(ChildIndex* index) const;
};

// The state of one window scroll bar (SB_HORZ or SB_VERT).
struct ScrollBarState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  UINT disabled_arrows = 0;  // ESB_DISABLE_* bits
};

// What is left to paint. The update area is kept as its bounding rectangle, in client
// coordinates; empty when nothing of the client area is invalid.
struct UpdateState {
  RECT rect{};
  bool erase = false;     // WM_ERASEBKGND is due at the next BeginPaint
  bool frame = false;     // WM_NCPAINT is due at the next BeginPaint
  bool internal = false;  // RDW_INTERNALPAINT: a WM_PAINT without an update area
};

enum class Life : uint8_t {
  Creating,    // between allocation and the end of CreateWindowExW
  Alive,
  Destroying,  // WM_DESTROY sent, WM_NCDESTROY not yet
  Dead,        // handle gone; only references keep the object
};

struct Window {
  uint64_t handle = 0;
  WindowClass* window_class = nullptr;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HINSTANCE instance = nullptr;
  UINT_PTR id = 0;  // the control id of a child window, the menu of a top-level window
  LONG_PTR user_data = 0;
  DWORD thread_id = 0;

  Window* parent = nullptr;
  Window* owner = nullptr;
  Window* first_child = nullptr;
  Window* last_child = nullptr;
  Window* next = nullptr;  // below this one
  Window* prev = nullptr;  // above this one
  int64_t order_key = 0;   // grows down the z-order of the siblings (user/child_index.h)
  int child_count = 0;
  std::unique_ptr<ChildIndex, ChildIndexDeleter> child_index;  // null until queried with many children
  std::atomic<bool> child_index_built{false};  // set once child_index is there, for a check without the lock
  int32_t filed_band = 0;     // where the parent's index holds this window: band, place in it
  size_t filed_slot = 0;
  bool filed_always = false;  // held in the parent's index among the children visited every query

  RECT window_rect{};
  RECT client_rect{};
  std::u16string text;
  std::vector<BYTE> extra;  // cbWndExtra bytes, zero at creation
  ScrollBarState bars[2];
  bool has_scroll_info = false;
  UpdateState update;
  bool paint_counted = false;  // counted in the process count of windows that need painting
  int paint_slot = -1;         // its place in the list of those windows while counted
  RECT restore_rect{};         // the normal rectangle while minimised or maximised

  Life life = Life::Creating;
  bool destroy_sent = false;  // WM_DESTROY delivered (or under way)
  std::atomic<int> refs{1};   // the tree's reference, then one per holder

  HWND Handle() const { return ToHandle<HWND>(handle); }
  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool IsDesktop() const { return parent == nullptr; }
};

// The window whose message this thread is delivering innermost: SendTo holds a reference to
// it for the delivery, so a procedure passing the message on (CallWindowProcW,
// DefWindowProcW) reaches it without the handle table and without a reference of its own.
extern constinit thread_local Window* innermost_delivery [[gnu::tls_model("initial-exec")]];

// The thread's last window found in the handle table, good while no window handle has been
// retired since (`retired` against the process count of retirements).
struct LastWindowLookup {
  uint64_t value;
  Window* window;
  uint64_t retired;
};
extern constinit thread_local LastWindowLookup last_window_lookup [[gnu::tls_model("initial-exec")]];
extern constinit std::atomic<uint64_t> retired_windows;
// The handle table's answer for a window handle value, remembered as the thread's last.
Window* LookUpWindowHandle(uint64_t value);
void NoteInvalidWindowHandle();

// The live window behind a handle, else null. Any value is safe. Inline: nearly every qdwin
// call asks, mostly of the window being delivered to or of the one asked about just before.
inline Window* LiveWindow(HWND hwnd) {
  // The handle dies with the window (Life::Dead), so the window being delivered to answers for
  // its own handle exactly as the table would.
  const uint64_t value = FromHandle(hwnd);
  Window* delivering = innermost_delivery;
  if (delivering && delivering->handle == value && value != 0 && delivering->life != Life::Dead) return delivering;
  const LastWindowLookup& last = last_window_lookup;
  if (last.value == value && value != 0 && last.retired == retired_windows.load(std::memory_order_acquire)) {
    return last.window;
  }
  return LookUpWindowHandle(value);
}
// The live window behind a handle, else null with ERROR_INVALID_WINDOW_HANDLE.
inline Window* LiveWindowOrError(HWND hwnd) {
  Window* window = LiveWindow(hwnd);
  if (!window) [[unlikely]] NoteInvalidWindowHandle();
  return window;
}
inline HWND HandleOf(const Window* window) { return window ? window->Handle() : nullptr; }

// Inline: every delivery takes and drops one.
inline void AddRef(Window* window) { window->refs.fetch_add(1, std::memory_order_relaxed); }
void DeleteWindowObject(Window* window);
inline void Release(Window* window) {
  if (window->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) [[unlikely]] DeleteWindowObject(window);
}

// Keeps a window object alive (not its handle) for the lifetime of the holder.
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(Window* window) : window_(window) { if (window_) AddRef(window_); }
  WindowRef(const WindowRef& other) : WindowRef(other.window_) {}
  WindowRef& operator=(const WindowRef& other) {
    if (this != &other) {
      WindowRef copy(other);
      std::swap(window_, copy.window_);
    }
    return *this;
  }
  ~WindowRef() { if (window_) Release(window_); }
  Window* get() const { return window_; }
  Window* operator->() const { return window_; }
  Window& operator*() const { return *window_; }
  explicit operator bool() const { return window_ != nullptr; }
  bool alive() const { return window_ && window_->life != Life::Dead; }

 private:
  Window* window_ = nullptr;
};

// The desktop: the root of the tree, created on first use, never destroyed.
Window* Desktop();

std::recursive_mutex& TreeMutex();

// Tree links (callers hold TreeMutex).
void LinkChild(Window* parent, Window* child, Window* insert_after);  // null: on top
void LinkChildAtBottom(Window* parent, Window* child);
void Unlink(Window* child);

// The children of a window, top first, each with a reference (safe to call procedures).
std::vector<WindowRef> ChildrenOf(Window* window);
// The top-level windows owned by a window.
std::vector<WindowRef> OwnedWindowsOf(Window* window);

// Registers the object under a new handle; false when the table is full.
[[nodiscard]] bool AssignHandle(Window* window);
// Removes the handle: the window is Dead from here on.
void RetireHandle(Window* window);
// Live windows other than the desktop.
uint32_t LiveWindowCount();

// True when `ancestor` is `window` or one of its ancestors.
bool IsSelfOrAncestor(const Window* ancestor, const Window* window);
// The top-level ancestor (the window itself for a top-level window).
Window* TopLevelOf(Window* window);
// Visible itself and all ancestors up to the desktop.
bool IsVisibleOnScreen(const Window* window);

}  // namespace qdwin::user
