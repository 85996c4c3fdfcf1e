// The rectangle helpers of USER. A rectangle holds the points with left <= x < right and
// top <= y < bottom; an empty rectangle holds none.
#include "qdwin/user.h"

#include <algorithm>

// Plain arithmetic on rectangles, with no window or device involved. Functions that write a result
// return FALSE and write nothing when a pointer they need is null. IntersectRect, UnionRect and
// SubtractRect share IsRectEmpty's notion of empty, and when nothing is left they store the
// all-zero rectangle or report FALSE.
QDWIN_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

QDWIN_API BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

QDWIN_API BOOL CopyRect(LPRECT dest, const RECT* source) {
  if (!dest || !source) return FALSE;
  *dest = *source;
  return TRUE;
}

// Negative amounts shrink. Shrinking too far crosses the edges: 10 to 20 with dx = -6 becomes 16
// to 14, which IsRectEmpty counts as empty.
QDWIN_API BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}

QDWIN_API BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->top += dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}

// A null pointer and crossed edges both count as empty.
QDWIN_API BOOL IsRectEmpty(const RECT* rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

// Compares edges, so two empty rectangles at different places are not equal.
QDWIN_API BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Rectangles that share an edge never both contain a point on it, so stacked menu items hit
// exactly one.
QDWIN_API BOOL PtInRect(const RECT* rect, POINT point) {
  if (!rect) return FALSE;
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

QDWIN_API BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Built in a local, so `dest` may be `a` or `b`. Rectangles that only touch, such as 0 to 10 and
  // 10 to 20, give 10 to 10, which is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}

QDWIN_API BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  // An empty rectangle adds nothing, so its coordinates don't stretch the result.
  if (IsRectEmpty(a)) *dest = *b;
  else if (IsRectEmpty(b)) *dest = *a;
  else *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
  return TRUE;
}

// Windows' rule: the result is smaller than `a` only when `b` covers a whole side band of it.
QDWIN_API BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  RECT r = *a;
  RECT overlap;
  if (IntersectRect(&overlap, a, b)) {
    bool full_width = overlap.left == r.left && overlap.right == r.right;
    bool full_height = overlap.top == r.top && overlap.bottom == r.bottom;
    if (full_width && full_height) {
      SetRectEmpty(dest);
      return FALSE;
    }
    // Taking 0 to 20 off the top of a rectangle 0 to 50 high leaves 20 to 50. An overlap in the
    // middle, or one that only takes a corner, matches no branch and leaves `a` whole.
    if (full_width && overlap.top == r.top) r.top = overlap.bottom;
    else if (full_width && overlap.bottom == r.bottom) r.bottom = overlap.top;
    else if (full_height && overlap.left == r.left) r.left = overlap.right;
    else if (full_height && overlap.right == r.right) r.right = overlap.left;
  }
  *dest = r;
  return !IsRectEmpty(&r);
}
