// The process-wide state of transparent controls' line painting: one bitmap holding the
// parent's background behind the line last captured, and the window whose parent is being
// asked to repaint a band for it (its own paint is skipped meanwhile).
//
// Guarded by the one painting thread: every editor window of the process paints inside the
// process-wide critical section of the message road. The bitmap is replaced at each capture
// and deleted with the last editor window (DeleteSharedDrawingObject).
#pragma once

#include "qdwin/types.h"

namespace qd {

struct SharedBackground {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  HWND served_window = nullptr;  // non-null while its parent repaints a band for it
};

SharedBackground& GetSharedBackground();
// A new bitmap of the size, compatible with the DC, in place of the old one; false (and no
// bitmap) when it cannot be made.
bool ReplaceSharedBackground(HDC dc, int width, int height);
void DeleteSharedBackground();

}  // namespace qd
