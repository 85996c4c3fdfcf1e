#include "edit/caret_movement.h"

namespace qd {

int MoveCaretByCommand(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, const POINT* /*point*/,
                       int /*command*/) {
  return 0;
}

}  // namespace qd
