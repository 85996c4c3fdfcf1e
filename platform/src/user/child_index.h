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

#include <vector>

#include "user/window.h"

namespace qdwin::user {

// Tree link hooks (LinkChild, Unlink): the order key and the index entry.
void NoteChildLinked(Window* child);
void NoteChildUnlinking(Window* child);
// After any write of window->window_rect while it is linked.
void NoteWindowRectChanged(Window* window);

// The children whose window rectangles meet the area (IntersectRect), top first.
std::vector<Window*> ChildrenMeetingRect(Window* parent, const RECT& area);
// For tests: every child is filed once under its present top and the order keys grow down
// the list (false otherwise, with the index left alone).
bool CheckChildIndex(Window* parent);

// How many children a parent needs before queries use an index.
constexpr int kIndexedChildren = 48;

}  // namespace qdwin::user
