// The window of an object described by its control id (see object_window_by_id.h).
#include "objects/object_window_by_id.h"

#include "core/owner_road.h"
#include "objects/object_record.h"
#include "objects/ole_module.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

// Gets the window for an object by asking whoever makes that kind, chosen by control id. The
// host's answer for a chart, barcode or drawing goes back as it is; the other answers pass a
// window check first, and a failed one gives null.
HWND CreateObjectWindowById(HWND editor, int control_id, uint16_t object_id, CEditorInstance* instance) {
  if (control_id == kChartControlId || control_id == kBarcodeControlId || control_id == kDrawingControlId) {
    const int kind = control_id == kChartControlId ? kKindChart : control_id == kBarcodeControlId ? kKindBarcode : kKindDrawing;
    // The kind travels in the high word and the id in the low one: barcode 8 with id 5 gives
    // 0x80005.
    const LRESULT answer = NotifyOwner(instance, QDN_CREATEOBJECTWINDOW, static_cast<WPARAM>(control_id),
                                       static_cast<LPARAM>(object_id | kind << 16));
    // No IsWindow test here, as it would reject kEditorDrawsObject.
    return reinterpret_cast<HWND>(answer);
  }
  LRESULT answer = 0;
  if (control_id == kOleControlId) {
    ErrorCode error = kOk;
    answer = CallOleObjectModule(editor, QDM_CREATEOBJECTBYID, static_cast<WPARAM>(control_id), object_id, instance, &error);
  } else {
    if (HWND parent = GetParent(editor)) {
      answer = SendMessageW(parent, QDM_CREATEOBJECTBYID, static_cast<WPARAM>(control_id), object_id);
    }
    // The answer is still 0 when there is no parent, so this covers that case too.
    if (!IsWindow(reinterpret_cast<HWND>(answer))) {
      answer = SendMessageW(editor, QDM_CREATEOBJECTBYID, static_cast<WPARAM>(control_id), object_id);
    }
  }
  const auto window = reinterpret_cast<HWND>(answer);
  return window != nullptr && IsWindow(window) ? window : nullptr;
}

}  // namespace qd
