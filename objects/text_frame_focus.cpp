// The active text frame (see text_frame_focus.h).
#include "objects/text_frame_focus.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "objects/object_lifetime.h"
#include "objects/object_window_view.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "undo/object_content_undo.h"
#include "undo/undo_list.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

// Clears the frame's own undo list; whether it held records.
bool ClearFrameUndo(HWND frame) {
  if (frame == nullptr || !IsWindow(frame)) return false;
  LockedInstance nested(frame);
  if (!nested || nested->undo_list == nullptr) return false;
  const bool had = nested->undo_list->count > 0;
  (void)ClearUndoList(nested->undo_list);
  return had;
}

}  // namespace

int LeaveTextFrame(HWND editor, CEditorInstance* instance) {
  const HWND frame = instance->focused_text_frame;
  if (frame == nullptr) return 0;
  instance->focused_text_frame = nullptr;
  if (IsWindow(frame)) {
    SendMessageW(frame, QDM_ACTIVATEOBJECT, 0, 0);
    LockedInstance nested(frame);
    if (nested) CancelObjectInsert(frame, nested.get());
  }
  // A header's frame edited over the page goes back into the header on every way out, not only
  // after the leave notice: left with its editor above, it would no longer follow the header.
  if (IsWindow(frame) && GetParent(frame) != editor) ReparentObjectWindow(frame, editor);
  // Not every way out sends the frame's leave notice (that takes a host mode), and an open
  // record would keep the owner from recording anything more.
  CloseTextFrameRecord(editor, instance, frame);
  return 1;
}

void OpenTextFrameRecord(HWND editor, CEditorInstance* instance, HWND frame, uint16_t id) {
  (void)ClearFrameUndo(frame);
  if (instance->text_frame_undo_token != 0) return;
  instance->text_frame_undo_token = BeginUndoRecord(editor, kMessageEditObjectContent, id, 0, instance);
}

void CloseTextFrameRecord(HWND editor, CEditorInstance* instance, HWND frame) {
  const bool had_steps = ClearFrameUndo(frame);
  const uintptr_t token = instance->text_frame_undo_token;
  if (token == 0) return;
  instance->text_frame_undo_token = 0;
  EndUndoRecord(editor, kMessageEditObjectContent, 0, 0, instance, had_steps ? 2 : 1, kRecDropOnOne | kRecComplete);
}

}  // namespace qd
