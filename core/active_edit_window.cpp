// The active editing window among an editor and its nested editors.
#include "core/active_edit_window.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "qdwin/user.h"

namespace qd {

int IsActiveEditWindow(HWND window, const CEditorInstance* instance) {
  if (instance->active_header_footer != nullptr || instance->focused_text_frame != nullptr) return 0;
  if (instance->top_control_window == window) return 1;
  HWND parent = GetParent(window);
  if (!IsEditorWindow(parent)) return 1;
  LockedInstance owner(parent);
  if (!owner) return 1;
  return owner->active_header_footer == window || owner->focused_text_frame == window ? 1 : 0;
}

}  // namespace qd
