// Window and client rectangles, coordinate mapping and hit finding.
#include "user/window_geometry.h"

#include "qdwin/kernel.h"
#include "user/nonclient.h"

namespace qdwin::user {

// Converts between parent-relative and screen coordinates and finds the window under a point.
// ClientOrigin is the basis: it adds up the client offsets from a window to the root, so a child
// client at (10, 20) in a top-level client at (108, 130) starts at (118, 150) on the screen.
// Screen rectangles, point mapping and the screen hit search build on that sum. Hit searches hold
// the tree mutex while they walk siblings, front window first.
POINT ClientOrigin(const Window& window) {
  POINT origin{0, 0};
  for (const Window* w = &window; w; w = w->parent) {
    origin.x += w->client_rect.left;
    origin.y += w->client_rect.top;
  }
  return origin;
}

namespace {

RECT Offset(RECT rect, POINT by) {
  return RECT{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

// A window's rectangles are relative to its parent's client area, so the parent's origin is added
// and the window's own is not. The desktop has no parent and gets (0, 0).
POINT ParentOrigin(const Window& window) {
  return window.parent ? ClientOrigin(*window.parent) : POINT{0, 0};
}

// PtInRect leaves out the right and bottom edges: in a rectangle from 0 to 100, x = 99 is inside
// and 100 is not, so adjoining windows do not both claim a point.
bool Contains(const RECT& rect, POINT p) { return PtInRect(&rect, p) != FALSE; }

// Windows skipped by ChildWindowFromPointEx for these flags.
bool Skipped(const Window& child, UINT flags) {
  if ((flags & CWP_SKIPINVISIBLE) && !(child.style & WS_VISIBLE)) return true;
  if ((flags & CWP_SKIPDISABLED) && (child.style & WS_DISABLED)) return true;
  if ((flags & CWP_SKIPTRANSPARENT) && (child.ex_style & WS_EX_TRANSPARENT)) return true;
  return false;
}

// The mapping offset from one window's client to another's (null: the screen).
bool MappingOffset(HWND from, HWND to, POINT* offset) {
  // The offset is origin a minus origin b, and a null window keeps (0, 0). With origins (100, 100)
  // and (30, 40) it is (70, 60).
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window* w = LiveWindowOrError(from);
    if (!w) return false;
    a = ClientOrigin(*w);
  }
  if (to) {
    Window* w = LiveWindowOrError(to);
    if (!w) return false;
    b = ClientOrigin(*w);
  }
  *offset = POINT{a.x - b.x, a.y - b.y};
  return true;
}

}  // namespace

RECT ScreenWindowRect(const Window& window) { return Offset(window.window_rect, ParentOrigin(window)); }
RECT ScreenClientRect(const Window& window) { return Offset(window.client_rect, ParentOrigin(window)); }

RECT ClientArea(const Window& window) {
  return RECT{0, 0, window.client_rect.right - window.client_rect.left,
              window.client_rect.bottom - window.client_rect.top};
}

Window* WindowAtScreenPoint(POINT screen) {
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  Window* found = nullptr;
  Window* level = Desktop();
  for (;;) {
    Window* hit = nullptr;
    for (Window* child = level->first_child; child; child = child->next) {
      if (!(child->style & WS_VISIBLE) || child->life == Life::Dead) continue;
      if (Contains(ScreenWindowRect(*child), screen)) {
        hit = child;
        break;
      }
    }
    // A disabled window stops the search instead of letting it fall to siblings behind. The answer
    // is then the parent found so far, or null at the top level.
    if (!hit || (hit->style & WS_DISABLED)) return found;
    found = hit;
    // On the frame, outside the client area, the window itself is the hit and its children are not
    // tried.
    if (!Contains(ScreenClientRect(*hit), screen)) return found;
    level = hit;
  }
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API HWND GetDesktopWindow(void) { return Desktop()->Handle(); }

QDWIN_API BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !rect) return FALSE;
  *rect = ScreenWindowRect(*window);
  return TRUE;
}

QDWIN_API BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !rect) return FALSE;
  *rect = ClientArea(*window);
  return TRUE;
}

QDWIN_API BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !point) return FALSE;
  POINT origin = ClientOrigin(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

QDWIN_API BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !point) return FALSE;
  POINT origin = ClientOrigin(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

QDWIN_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT offset{};
  if (!MappingOffset(from, to, &offset)) return 0;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += offset.x;
    points[i].y += offset.y;
  }
  SetLastError(ERROR_SUCCESS);  // so a zero offset can be told from a failure
  // x goes in the low word and y in the high word, each cut to 16 bits: (-5, 10) gives 0x000AFFFB.
  return MAKELONG(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y));
}

QDWIN_API HWND WindowFromPoint(POINT point) { return HandleOf(WindowAtScreenPoint(point)); }

QDWIN_API HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Window* window = LiveWindowOrError(parent);
  if (!window) return nullptr;
  RECT area = ClientArea(*window);
  if (!PtInRect(&area, point)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  for (Window* child = window->first_child; child; child = child->next) {
    if (child->life == Life::Dead || Skipped(*child, flags)) continue;
    // The point is in the parent's client coordinates, as is the child's window_rect, so no
    // conversion is needed. Only direct children are tried.
    if (PtInRect(&child->window_rect, point)) return child->Handle();
  }
  return parent;
}

QDWIN_API HWND ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

QDWIN_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  RECT insets = FrameInsets(style, ex_style);
  // Grows the client rectangle outward: with insets of 8 at the sides and bottom and 30 on top,
  // (0, 0, 200, 100) becomes (-8, -30, 208, 108).
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

QDWIN_API BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}
