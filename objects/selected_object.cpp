// The selected object window (see selected_object.h).
#include "objects/selected_object.h"

#include "core/editor_instance.h"
#include "edit/selection_bits.h"

namespace qd {

HWND GetSelectedObjectWindow(const CEditorInstance* instance) {
  return (instance->behaviour_options & selection_bits::kBehaviourObjectIsSelected) ? instance->selected_object_window : nullptr;
}

}  // namespace qd
