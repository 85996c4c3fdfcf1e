// The bitmaps buffered lines are painted into. Painting a page asks for one per line, of a
// few sizes, so a few are kept for the next line of the same size and depth (the one unused
// longest making room for a new size): a new bitmap would be cleared to black for nothing
// when the line's background covers it.
//
// Guarded like the shared background: every editor window paints on the one painting thread.
// A line painted while another is (a parent repainting behind a transparent control) gets a
// bitmap of its own. The kept bitmaps go with the last editor window (DeleteLineBitmap).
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

}  // namespace qd
