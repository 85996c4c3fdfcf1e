#include "render/control_background.h"

#include "core/editor_instance.h"
#include "qdwin/user.h"
#include "store/char_run.h"

namespace qd {

COLORREF ControlBackgroundColour(const CEditorInstance* instance) {
  return instance->background_color == kAutomaticColor ? GetSysColor(COLOR_WINDOW) : instance->background_color;
}

}  // namespace qd
