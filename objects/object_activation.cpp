// In-place activation of objects (see object_activation.h).
#include "objects/object_activation.h"

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/selection_ends.h"
#include "fields/typing_field_services.h"
#include "layout/caret.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_list.h"
#include "objects/object_protection.h"
#include "objects/object_watcher.h"
#include "objects/object_window_view.h"
#include "objects/selected_object.h"
#include "objects/text_frame_focus.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Switches one object at a time into in-place editing and back, with active_object_window holding
// the window being edited, or null when there is none. Activation runs in a fixed order: the
// previous object is deactivated, selection and caret are cleared out of the way, the caret goes
// to the object, and only then is the window recorded. Deactivation undoes the watcher bits and
// the parent window and clears the record. The message entry point puts stricter conditions in
// front of the same two functions.
constexpr int kHeaderFooterFirstControlId = 0x800A;
constexpr int kHeaderFooterLastControlId = 0x800F;

bool IsHostDrawn(int kind) { return kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing; }

bool IsHeaderFooterControl(HWND window) {
  const int id = GetDlgCtrlID(window);
  return id >= kHeaderFooterFirstControlId && id <= kHeaderFooterLastControlId;
}

// A read-modify-write of watcher word 2: bits are cleared before others are set, so a bit named in
// both masks ends up set. A failed read changes nothing.
void ChangeWatch(HWND window, uint16_t host_mode, uint32_t clear, uint32_t set) {
  ErrorCode ignored = kOk;
  const uint32_t watch = ReadObjectWatcherData(window, 2, host_mode, &ignored);
  if (ignored != kOk) return;
  (void)WriteObjectWatcherData(window, 2, (watch & ~clear) | set, host_mode);
  // RDW_FRAME repaints the non-client area as well as the client area.
  if (IsWindowVisible(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

}  // namespace

int ActivateObject(HWND editor, CEditorInstance* instance, HDC dc, uint16_t id) {
  ObjectRecord r{};
  // Checked before anything is torn down, so a bad id leaves the active object and the selection
  // as they were.
  if (GetObjectEntry(id, &r) == 0 || !IsLive(r) || r.window == nullptr || r.owner != editor) return 0;
  // 1.-2.
  if (instance->active_object_window == r.window) return 0;
  (void)DeactivateObject(editor, instance);
  EndObjectSelection(editor, instance, dc);
  // 3.
  if (GetFocus() == editor) {
    // A window shows its caret only while it has the focus, so hiding it and setting the bit are
    // tied to that case.
    HideOwnCaret(editor, instance);
    instance->behaviour_options |= kBehaviourCaretHidden;
  }
  (void)LeaveTextFrame(editor, instance);
  CollapseSelectionToCaret(editor, instance, dc);
  // 4.
  const uint16_t old_field = instance->current_field_id;
  if (PlaceCaretAtObject(editor, instance, id)) {
    instance->layout_request_bits |= kRequestScrollCaretIntoView;
    (void)ReformatAndDisplay(editor, dc, nullptr, instance, kReformatLocateCaret);
  }
  // old_field was read before the caret moved, so it still names the field that was current until
  // then.
  if (instance->field_count > 0) UpdateFieldHighlight(editor, instance, old_field);
  // 5. The host's window paints itself and takes the mouse inside.
  if (IsHostDrawn(GetObjectKind(r))) {
    // The exact reverse of the swap in DeactivateObject; both must name the same four bits.
    ChangeWatch(r.window, instance->host_mode, kWatchSizeable | kWatchEditorPaints, kWatchSmallHandles | kWatchInnerClient);
  }
  // 6.-7. A header's object is edited unclipped by the header's area.
  instance->active_object_window = r.window;
  // A child window is clipped to its parent, so the object becomes a child of the editor's own
  // parent, provided there is one.
  if (IsHeaderFooterControl(editor) && !(instance->behaviour_options & kBehaviourHostedDisplay) &&
      (r.flags & kObjectInHeaderFooter) && GetParent(editor) != nullptr) {
    ReparentObjectWindow(r.window, GetParent(editor));
  }
  // 8.
  QueueNotification(instance, QDN_OBJECTACTIVATED, id, 1);
  QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 1);
  GiveObjectRepaintNotice(editor, instance, r.window);
  return 1;
}

int DeactivateObject(HWND editor, CEditorInstance* instance) {
  const HWND window = instance->active_object_window;
  if (window == nullptr) return 0;
  SetControlFocus(editor, instance);
  const uint16_t id = GetObjectIdFromWindow(window);
  ObjectRecord r{};
  // Without an id or a live entry the watcher bits stay as they are, but the rest of the
  // deactivation still runs.
  if (id != 0 && GetObjectEntry(id, &r) && IsHostDrawn(GetObjectKind(r))) {
    // An object locked against sizing does not gain the sizing bit here.
    const uint32_t sizeable = (r.flags & kObjectNotSizeable) ? 0 : kWatchSizeable;
    ChangeWatch(window, instance->host_mode, kWatchSmallHandles | kWatchInnerClient, sizeable | kWatchEditorPaints);
  }
  QueueNotification(instance, QDN_OBJECTDEACTIVATED, id, 1);
  // The window may have been destroyed meanwhile, hence IsWindow. A parent other than the editor
  // means activation moved the window out.
  if (IsWindow(window) && GetParent(window) != editor) ReparentObjectWindow(window, editor);
  instance->active_object_window = nullptr;
  QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 1);
  // Uses the local copy of the handle, because active_object_window is already null.
  GiveObjectRepaintNotice(editor, instance, window);
  return 1;
}

int ActivateObjectByMessage(HWND editor, CEditorInstance* instance, uint16_t id, bool activate) {
  // Deactivation ignores the id and acts on whichever object is active.
  if (!activate) return DeactivateObject(editor, instance);
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || GetObjectKind(r) != kKindDrawing) return 0;
  const int32_t position = GetObjectTextPosition(instance, id, nullptr);
  // Turns the 1-based position into a 0-based one: 5 becomes 4, and the -1 of an object without an
  // anchor stays -1.
  if (!IsObjectPositionEditable(instance, position > 0 ? position - 1 : -1)) return 0;
  WindowDc dc(editor);
  return ActivateObject(editor, instance, dc.get(), id);
}

}  // namespace qd
