// The one place where a window's paint device context is made and given back. GDI's window
// DC takes this place when it lands; until then BeginPaint hands out a null HDC.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

// A device context for painting `paint_rect` (client coordinates) of the window; null for now.
HDC CreateWindowPaintDC(HWND hwnd, const RECT& paint_rect);
void ReleaseWindowPaintDC(HWND hwnd, HDC dc);

}  // namespace qdwin::user
