#include "edit/cursor_area.h"

#include "core/editor_instance.h"
#include "fields/field_services.h"
#include "qdwin/user.h"

namespace qd {

int HitTestCursorArea(HWND window, CEditorInstance* instance, HDC /*dc*/, WPARAM use_given_point, LPARAM point,
                      uint16_t* field_id) {
  if (field_id != nullptr) *field_id = 0;
  POINT at = {static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>((point >> 16) & 0xFFFF)};
  if (use_given_point == 0) {
    GetCursorPos(&at);
    ScreenToClient(window, &at);
  }
  // Without editable regions the document-wide rule decides every point.
  return IsSelectionEditable(instance) != 0 ? kAreaText : kAreaNothingToEdit;
}

}  // namespace qd
