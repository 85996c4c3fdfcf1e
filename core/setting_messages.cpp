// The settings messages. Least form: the text (WM_SETTEXT, QDM_SETTEXT) and the selection
// (QDM_SETSEL) are set; every other setting of the family answers 0.
#include "core/document_reset.h"
#include "core/message_families.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_positions.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {
namespace {

int32_t UnpackPosition(uint32_t value) { return value == 0xFFFF ? -1 : static_cast<int32_t>(value); }

LRESULT SetText(HWND window, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode rc = ResetDocument(window, instance);
  if (rc == kOk) rc = InsertPlainText(window, instance, reinterpret_cast<const WCHAR*>(lparam), -1);
  // Caret and anchor to the start, the view to the top-left, whatever the insertion did.
  (void)SetSelectionRange(window, instance, 0, 0);
  instance->scroll_x = 0;
  instance->scroll_y = 0;
  ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatFormatOnly);
  if (rc != kOk) {
    ReportError(window, rc);
    return 0;
  }
  return 1;
}

LRESULT SetSelection(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (wparam != 0) {
    const auto* pair = reinterpret_cast<const int32_t*>(lparam);
    if (!pair) return 0;
    return SetSelectionRange(window, instance, pair[0], pair[1]);
  }
  const auto packed = static_cast<uint32_t>(lparam);
  return SetSelectionRange(window, instance, UnpackPosition(packed & 0xFFFF), UnpackPosition(packed >> 16));
}

}  // namespace

LRESULT HandleSettingMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_SETTEXT:
    case QDM_SETTEXT:
      return SetText(window, lparam, instance);
    case QDM_SETSEL:
      return SetSelection(window, wparam, lparam, instance);
    default:
      return 0;
  }
}

}  // namespace qd
