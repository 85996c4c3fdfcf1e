// The windows of host-drawn objects.
#include "objects/host_objects.h"

#include "layout/units.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

// The record takes its size, scales and flags before the window exists, so after
// QDERR_INSERT_FAILED it is partly filled with its window field untouched.
ErrorCode CreateHostObjectWindow(HWND owner, int kind, const ObjectInsertRequest& request, ObjectRecord* record,
                                 int dpi) {
  static const int kIds[] = {kChartControlId, kBarcodeControlId, kDrawingControlId};
  // The table is indexed without a check, so kind must be one of the three and the table must keep
  // their order.
  const int id = kIds[kind - kKindChart];
  record->width = request.width;
  record->height = request.height;
  record->horizontal_scale = request.horizontal_scale;
  record->vertical_scale = request.vertical_scale;
  record->flags = request.flags & 0x4300;
  // 2880 twips at 50 percent become 1440, which is 96 pixels at 96 dpi.
  const int cx = TwipsToPixels(MulDiv(request.width, request.horizontal_scale, 100), dpi, 100);
  const int cy = TwipsToPixels(MulDiv(request.height, request.vertical_scale, 100), dpi, 100);
  HWND window = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, cx, cy, owner,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (window == nullptr) return QDERR_INSERT_FAILED;
  record->window = window;
  return kOk;
}

}  // namespace qd
