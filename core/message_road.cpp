#include "core/message_road.h"

#include "core/instance_access.h"
#include "core/message_dispatch.h"
#include "core/message_families.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/sub_window_routing.h"
#include "fields/field_services.h"
#include "fields/range_field_lists.h"
#include "objects/object_lifetime.h"
#include "qdwin/windows.h"
#include "tables/recalc_queue.h"
#include "undo/undo_record.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr uint32_t kStyleSwitchingLayout = 0x2000000;

// The message became no message: it was refused, routed or answered on the way.
constexpr UINT kNoMessage = 0;

LRESULT DispatchInsideLock(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  EnterComponentLock();
  const uintptr_t token = BeginUndoRecord(window, message, wparam, lparam, instance);
  ++instance->nesting_depth;
  const LRESULT result = DispatchControlMessage(window, message, wparam, lparam, instance);
  --instance->nesting_depth;
  if (token != 0) EndUndoRecord(window, message, wparam, lparam, instance, result, token);
  LeaveComponentLock();
  return result;
}

// After the outermost message: notices, notifications, cleanup, then the work that needs a
// quiet queue. The host may send us messages from here; they nest and queue nothing.
void RunDeferredWork(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam) {
  // A changed form field is announced even when no date field was touched.
  if (instance->behaviour_options & kBehaviourFormFieldsChanged) FlushFormFieldChanges(window, instance);
  if (instance->notifications.count > 0 || (instance->state_bits & kStateUpdatePending)) {
    const int content_changed = FlushNotifications(window, instance);
    if (content_changed && (instance->behaviour_options & kBehaviourObjectWaitsPlacing)) {
      CancelObjectInsert(window, instance);
    }
  }
  if (instance->notifications.count != 0) return;
  if (instance->behaviour_options & kBehaviourObjectsMarkedDeleted) {
    instance->behaviour_options &= ~kBehaviourObjectsMarkedDeleted;
    DestroyDeletedObjects(window, instance);
  }
  if (instance->behaviour_options & kBehaviourFieldDataPurge) {
    PurgeMarkedFieldData(instance);
    instance->behaviour_options &= ~kBehaviourFieldDataPurge;
  }
  if (instance->behaviour_options & kBehaviourRangeFieldsRemoved) {
    ClearRemovedRangeFields(instance);
    instance->behaviour_options &= ~kBehaviourRangeFieldsRemoved;
  }
  if (instance->state_bits & kStateUpdatePending) return;
  if (HasPendingFootnoteRenumbering(instance)) RenumberFootnotes(window, instance);
  if (HasPendingRecalc(instance)) RunPendingRecalc(window, instance, wparam, message);
  if (instance->pending_message != 0) {
    const UINT pending = instance->pending_message;
    const WPARAM pending_wparam = instance->pending_wparam;
    const LPARAM pending_lparam = instance->pending_lparam;
    instance->pending_message = 0;
    instance->pending_wparam = 0;
    instance->pending_lparam = 0;
    SendMessageW(window, pending, pending_wparam, pending_lparam);
  }
}

LRESULT RunRoad(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  LRESULT result = 0;
  if (message == WM_INPUTLANGCHANGE && (instance->style_options & kStyleSwitchingLayout)) message = kNoMessage;
  if (message != kNoMessage && IsXmlDocumentBound(instance) &&
      FilterXmlModeMessage(window, instance, message, wparam, lparam, &result)) {
    message = kNoMessage;
  }
  if (message != kNoMessage && message != WM_CREATE && RouteToSubWindow(window, message, wparam, lparam, instance, &result)) {
    message = kNoMessage;
  }
  if (message == WM_RENDERFORMAT || message == WM_RENDERALLFORMATS) {
    result = HandleClipboardMessage(window, message, wparam, lparam, instance);
    message = kNoMessage;
  }
  if (message != kNoMessage) result = DispatchInsideLock(window, message, wparam, lparam, instance);
  return result;
}

}  // namespace

LRESULT ProcessControlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HGLOBAL handle = GetInstanceHandle(window);
  if (!handle) return 0;
  auto* instance = static_cast<CEditorInstance*>(GlobalLock(handle));
  if (!instance) return 0;
  const LRESULT result = RunRoad(window, message, wparam, lparam, instance);
  // A window destroyed from inside one of its own messages does no deferred work either; the
  // last message still holding its instance frees the block (the window procedure left it).
  const bool orphaned = GetInstanceHandle(window) != handle;
  if (message != WM_DESTROY && instance->nesting_depth == 0 && !orphaned) {
    RunDeferredWork(window, instance, message, wparam);
  }
  GlobalUnlock(handle);
  if (orphaned && message != WM_DESTROY && (GlobalFlags(handle) & GMEM_LOCKCOUNT) == 0) GlobalFree(handle);
  return result;
}

}  // namespace qd
