// The selected object window (see selected_object.h).
#include "objects/selected_object.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "objects/object_anchoring.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {
constexpr UINT kMessageObjectSelect = 2058;
}  // namespace

HWND GetSelectedObjectWindow(const CEditorInstance* instance) {
  return (instance->behaviour_options & selection_bits::kBehaviourObjectIsSelected) ? instance->selected_object_window : nullptr;
}

void DeselectObject(HWND /*editor*/, CEditorInstance* instance) {
  const HWND window = instance->selected_object_window;
  if (window == nullptr) return;
  QueueNotification(instance, QDN_OBJECTDESELECTED, GetObjectIdFromWindow(window), 1);
  SendMessageW(window, kMessageObjectSelect, 0, 0);
  instance->selected_object_window = nullptr;
}

void SelectObject(HWND editor, CEditorInstance* instance, uint16_t id) {
  const HWND window = GetObjectWindow(id);
  if (window == nullptr) return;
  instance->behaviour_options |= selection_bits::kBehaviourObjectIsSelected;
  CollapseSelectionToCaret(editor, instance, nullptr);
  (void)PlaceCaretAtObject(editor, instance, id);
  if (instance->selected_object_window != window) DeselectObject(editor, instance);
  instance->selected_object_window = window;
  QueueNotification(instance, QDN_OBJECTSELECTED, id, 1);
  QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 1);
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
}

}  // namespace qd
