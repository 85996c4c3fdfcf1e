/*
 * Creates a child editor outside the visible area and then sends it the setup messages; when
 * creation fails its error is returned before any message uses *window.
 */
#include "fields/helper_editor.h"

#include "core/editor_window.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {

ErrorCode CreateHelperEditor(HWND parent, const CEditorInstance* instance, UINT id, HWND* window) {
  const RECT rect{-1000, -1000, 0, 0};
  const ErrorCode rc = CreateChildControl(parent, instance, id, rect, window);
  if (rc != kOk) return rc;
  SendMessageW(*window, QDM_ENABLEUNDO, 0, 0);
  SendMessageW(*window, QDM_SETVIEWMODE, 0, 0x100);
  SendMessageW(*window, QDM_SETSTYLEOPTIONS, 0x1001, 0);
  SendMessageW(*window, QDM_SUPPRESSNOTIFICATIONS, 1, 0);
  return kOk;
}

}  // namespace qd
