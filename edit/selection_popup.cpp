/*
 * Classifies what lies under a client point, or accepts an active object's window as the source,
 * then records the request and notifies the host with the resulting bits.
 */
#include "edit/selection_popup.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/context_menu_point.h"
#include "edit/popup_records.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {

void NotifySelectionPopup(HWND window, CEditorInstance* instance, HWND source, POINT client, WORD kind) {
  uint32_t bits = 0;
  if (source == window) {
    HDC dc = GetDC(window);
    bits = ClassifyPointForMenu(window, instance, dc, client, true, nullptr);
    ReleaseDC(window, dc);
    if (bits == 0) return;
  } else {
    if (instance->active_object_window == nullptr) return;
    bits = QDCTX_OBJECT;
  }
  SelectionPopupRecord& record = LastSelectionPopup();
  // Cleared and refilled before the notification, so a host reading the point back finds this
  // request's values.
  record = SelectionPopupRecord{};
  record.window = window;
  record.x = client.x;
  record.y = client.y;
  record.kind = kind;
  (void)SendNotification(window, QDN_SELECTIONPOPUP, static_cast<uint16_t>(bits), 0);
}

}  // namespace qd
