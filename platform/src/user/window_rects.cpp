// Clipping rectangles from the window tree (see window_rects.h).
#include "user/window_rects.h"

#include <mutex>

#include "qdwin/user.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// Collects the window rectangles of siblings or children that can cover part of an area. Both
// walks hold the tree lock from the handle lookup to the end, so links cannot change under them,
// and return copies. A dead handle gives an empty list.
bool Shown(const Window* w) { return w->life != Life::Dead && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE); }

// Right and bottom edges are exclusive: {0, 0, 10, 10} and {10, 0, 20, 10} only touch, and do not
// meet.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::vector<RECT> ShownSiblingRectsAbove(HWND hwnd, const RECT& area) {
  std::vector<RECT> rects;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  const Window* window = LiveWindow(hwnd);
  if (window == nullptr) return rects;
  for (const Window* above = window->prev; above != nullptr; above = above->prev) {
    if (Shown(above) && Meets(above->window_rect, area)) rects.push_back(above->window_rect);
  }
  return rects;
}

std::vector<RECT> ShownChildRects(HWND hwnd, const RECT& area) {
  std::vector<RECT> rects;
  std::lock_guard<std::recursive_mutex> lock(TreeMutex());
  const Window* window = LiveWindow(hwnd);
  if (window == nullptr) return rects;
  for (const Window* child = window->first_child; child != nullptr; child = child->next) {
    if (Shown(child) && Meets(child->window_rect, area)) rects.push_back(child->window_rect);
  }
  return rects;
}

}  // namespace qdwin::user
