/*
 * Both corners go through LPtoDP because a clip region is measured in device units, not in the
 * DC's logical ones.
 */
#include "render/clip_union.h"

#include <algorithm>

#include "qdwin/gdi.h"

namespace qd {

int UnionClipRect(HDC dc, const RECT& logical) {
  POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
  if (dc == nullptr || !LPtoDP(dc, corners, 2)) return 0;
  // A mapping mode can flip an axis, so the converted corners are put back in order.
  const RECT device{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                    std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  HRGN region = CreateRectRgnIndirect(&device);
  if (region == nullptr) return 0;
  const int kind = ExtSelectClipRgn(dc, region, RGN_OR);
  DeleteObject(region);
  return kind;
}

}  // namespace qd
