// The keyboard and mouse input messages. Only the header/footer rules of the left button are
// built so far; every other input message answers 0 until the editing handler exists.
#include "core/message_families.h"
#include "edit/header_footer_clicks.h"

namespace qd {

LRESULT HandleInputMessage(HWND window, UINT message, WPARAM /*wparam*/, LPARAM lparam, CEditorInstance* instance) {
  LRESULT result = 0;
  if (RouteHeaderFooterClick(window, message, lparam, instance, &result)) return result;
  return 0;
}

}  // namespace qd
