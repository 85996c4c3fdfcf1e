// The bitmaps buffered lines are painted into. Painting a page asks for one per line, of a
// few sizes, so a few are kept for the next line of the same size and depth (the one unused
// longest making room for a new size): a new bitmap would be cleared to black for nothing
// when the line's background covers it.
//
// Bitmaps are kept only inside a LineBitmapScope (a window's paint), and deleted when the
// outermost scope ends, so no memory outlives the paint; a line painted outside one (after an
// edit) gets a bitmap of its own, deleted after it.
//
// Guarded like the shared background: every editor window paints on the one painting thread.
// A line painted while another is (a parent repainting behind a transparent control) gets a
// bitmap of its own.
#pragma once

#include "qdwin/types.h"

namespace qd {

// A bitmap compatible with dc of the size: the kept one when `covered` (the caller paints
// every pixel before reading any) and it fits, else a new one, black.
HBITMAP TakeLineBitmap(HDC dc, int width, int height, bool covered);
// Hands back a bitmap TakeLineBitmap gave (deselected from every DC): kept for the next line
// or deleted.
void GiveBackLineBitmap(HBITMAP bitmap);
void DeleteLineBitmap();

// While one lives, handed-back bitmaps are kept; the outermost deletes them when it ends.
class LineBitmapScope {
 public:
  LineBitmapScope();
  ~LineBitmapScope();
  LineBitmapScope(const LineBitmapScope&) = delete;
  LineBitmapScope& operator=(const LineBitmapScope&) = delete;
};

}  // namespace qd
