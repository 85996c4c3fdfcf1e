/*
 * Completes a formatting change: requests layout, runs the reformat pass with the window's DC, or
 * without one for a null window, and only then queues the notification.
 */
#include "format/format_change.h"

#include "core/notifications.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {

LRESULT FinishFormatChange(HWND window, CEditorInstance* instance) {
  RequestLayoutAfterFormatChange(instance);
  HDC dc = window != nullptr ? GetDC(window) : nullptr;
  (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatChanged);
  if (dc != nullptr) ReleaseDC(window, dc);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  return 2;
}

}  // namespace qd
