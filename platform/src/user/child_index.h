// The children of a window by vertical place, so that a window with thousands of children
// (object windows down a long document) finds those meeting a rectangle without visiting
// every one.
//
// What stays true (callers hold TreeMutex):
// - every child carries an order key that grows from the top of the z-order to the bottom,
//   so that any set of siblings can be put in z-order without walking the list;
// - while a parent has an index, it holds each of its children exactly once: an ordinary
//   child (sound rectangle, not taller than 2048 pixels) in the band of 1024 pixels that holds
//   its top, any other child in the list visited on every query; each child remembers its
//   band and its place in the band's list, and no band's list is empty.
// The index is built on the first query of a parent with many children and kept up to date
// by the tree links and every write of a child's window rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "user/window.h"

namespace qdwin::user {

// Tree link hooks (LinkChild, Unlink): the order key and the index entry.
void NoteChildLinked(Window* child);
void NoteChildUnlinking(Window* child);
// Taller children (or unsound rectangles) are few: they are visited on every query, so that
// a query need only look this far above its area for the tops of the others.
constexpr int64_t kTallChild = 2048;
// Ordinary children are filed in bands of this many pixels by their top: a step of a few
// pixels seldom changes a child's band, and then its entry stays as it is.
constexpr int kBandShift = 10;

inline bool OrdinaryChildRect(const RECT& r) {
  const int64_t height = int64_t{r.bottom} - r.top;
  return height >= 0 && height <= kTallChild;
}
inline int32_t ChildBandOf(int32_t top) { return top >> kBandShift; }

// Files the window again under its present rectangle (takes TreeMutex).
void RefileChild(Window* window);

// After any write of window->window_rect while it is linked. A move within the band it is
// filed in (most moves of a scroll step) changes nothing, and needs no lock: a window's
// rectangle and filing change only on its own thread, and the filing is there before the
// parent's index is marked built.
inline void NoteWindowRectChanged(Window* window) {
  const Window* parent = window->parent;
  if (!parent || !parent->child_index_built.load(std::memory_order_acquire)) return;
  if (!window->filed_always && OrdinaryChildRect(window->window_rect) &&
      ChildBandOf(window->window_rect.top) == window->filed_band) {
    return;
  }
  RefileChild(window);
}

// The children whose window rectangles meet the area (IntersectRect), top first.
std::vector<Window*> ChildrenMeetingRect(Window* parent, const RECT& area);
// For tests: every child is filed once under its present top and the order keys grow down
// the list (false otherwise, with the index left alone).
bool CheckChildIndex(Window* parent);

// How many children a parent needs before queries use an index.
constexpr int kIndexedChildren = 48;

}  // namespace qdwin::user
