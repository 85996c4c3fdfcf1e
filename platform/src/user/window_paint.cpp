// Paint device contexts of windows (see window_paint.h).
#include "user/window_paint.h"

#include "gdi/window_dc.h"

namespace qdwin::user {

HDC CreateWindowPaintDC(HWND hwnd, const RECT& paint_rect) {
  return gdi::CreateWindowDC(hwnd, false, &paint_rect);
}

void ReleaseWindowPaintDC(HWND /*hwnd*/, HDC dc) {
  if (dc) gdi::ReleaseWindowDC(dc);
}

}  // namespace qdwin::user
