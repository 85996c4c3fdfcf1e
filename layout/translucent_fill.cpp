// Translucent fills through a memory bitmap of the rectangle's pixel size.
#include "layout/translucent_fill.h"

#include <cstdlib>

#include "qdwin/gdi.h"

namespace qd {

// Paints the colour into a memory bitmap as large as the rectangle is in device pixels, then
// blends that bitmap over the logical rectangle with one constant alpha taken from the low byte of
// opacity.
BOOL FillRectTranslucent(HDC dc, const RECT& rect, COLORREF colour, UINT opacity) {
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(dc, corners, 2);
  // The difference is negative where the mapping runs an axis backwards; a bitmap needs the plain
  // size.
  const int width = std::abs(corners[1].x - corners[0].x);
  const int height = std::abs(corners[1].y - corners[0].y);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT area = {0, 0, width, height};
  FillRect(memory, &area, brush);
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity & 0xFF), 0};
  const BOOL result = AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0,
                                 0, width, height, blend);
  DeleteObject(brush);
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return result;
}

}  // namespace qd
