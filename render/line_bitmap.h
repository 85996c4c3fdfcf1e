// The bitmaps buffered lines are painted into. Painting a page asks for one per line, of a
// few sizes, so a few are kept for the next line of the same size and depth (the one unused
// longest making room for a new size): a new bitmap would be cleared to black for nothing
// when the line's background covers it.
//
// Bitmaps are kept inside a LineBitmapScope (a window's paint), and deleted when the outermost
// scope ends, so a paint leaves no memory behind. A line painted outside one (the line a
// keystroke changed) keeps its bitmap for the next such line, the one bitmap that stays until
// the last editor window goes (DeleteLineBitmap).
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
// Deletes every kept bitmap (the last editor window goes).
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
