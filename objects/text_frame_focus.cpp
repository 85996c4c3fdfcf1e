// The active text frame (see text_frame_focus.h).
#include "objects/text_frame_focus.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

int LeaveTextFrame(HWND /*editor*/, CEditorInstance* instance) {
  const HWND frame = instance->focused_text_frame;
  if (frame == nullptr) return 0;
  instance->focused_text_frame = nullptr;
  if (IsWindow(frame)) {
    SendMessageW(frame, QDM_ACTIVATEOBJECT, 0, 0);
    LockedInstance nested(frame);
    if (nested) CancelObjectInsert(frame, nested.get());
  }
  return 1;
}

}  // namespace qd
