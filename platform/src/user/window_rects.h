// The rectangles that clip a window's device context: its shown siblings above it and its
// shown children, in the parent's (or the window's own) client coordinates, limited to those
// that meet an area. Read straight from the tree under its lock, so that a window among
// thousands of siblings gets its DC without a call per sibling.
#pragma once

#include <vector>

#include "qdwin/types.h"

namespace qdwin::user {

// Siblings above hwnd (nearer the top of the sibling order) that are shown and meet `area`
// (the parent's client coordinates); their window rectangles.
std::vector<RECT> ShownSiblingRectsAbove(HWND hwnd, const RECT& area);
// The shown children of hwnd that meet `area` (hwnd's client coordinates).
std::vector<RECT> ShownChildRects(HWND hwnd, const RECT& area);

}  // namespace qdwin::user
