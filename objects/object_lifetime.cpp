// Marking objects deleted, destroying their windows, and what window lifetime asks.
//
// An object marked deleted (state 0x2) stays readable until the outermost message has
// delivered its notifications; the wrapper then destroys it. The owner's object count holds
// the entries the window owns in any state; it drops only when an entry goes.
#include "objects/object_lifetime.h"

#include <span>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/message_road.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "edit/selection_bits.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_list.h"
#include "objects/object_watcher.h"
#include "objects/ole_module.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "undo/object_content_undo.h"
#include "undo/undo_list.h"
#include "undo/undo_record.h"

namespace qd {

namespace {

void ForgetWindow(CEditorInstance* instance, HWND owner, HWND window) {
  if (instance->active_object_window == window) instance->active_object_window = nullptr;
  if (instance->focused_text_frame == window) {
    instance->focused_text_frame = nullptr;
    // The record of its editing goes with it; left open, nothing more would be recorded.
    const uintptr_t token = instance->text_frame_undo_token;
    instance->text_frame_undo_token = 0;
    if (token != 0) EndUndoRecord(owner, kMessageEditObjectContent, 0, 0, instance, 1, kRecDropOnOne | kRecComplete);
  }
  if (instance->current_text_frame == window) instance->current_text_frame = nullptr;
  if (instance->selected_object_window == window && window != nullptr) {
    instance->behaviour_options &= ~selection_bits::kBehaviourObjectIsSelected;
    if (GetFocus() == owner) ShowCaret(owner);
    instance->selected_object_window = nullptr;
  }
}

uint32_t DestroyedKindValue(int kind) {
  switch (kind) {
    case kKindChart: return 0x70000;
    case kKindBarcode: return 0x80000;
    case kKindDrawing: return 0x90000;
    default: return 0;
  }
}

}  // namespace

void MarkObjectDeleted(int16_t object_id) {
  const auto id = static_cast<uint16_t>(object_id);
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr || (entry->state & kObjectDeleted)) return;
  entry->state |= kObjectDeleted;
  NoteObjectGeometryChanged(id);
  const HWND owner = entry->owner;
  const HWND window = entry->window;
  LockedInstance instance(owner);
  if (!instance) return;
  QueueNotification(instance.get(), QDN_OBJECTDELETED, id, 1);
  instance->behaviour_options |= kBehaviourObjectsMarkedDeleted;
  ForgetWindow(instance.get(), owner, window);
}

HWND DestroyObjectWindow(uint16_t id) {
  ObjectRecord record{};
  if (GetObjectEntry(id, &record) == 0) return nullptr;
  LockedInstance instance(record.owner);
  if (record.window != nullptr) {
    (void)DestroyObjectWatcher(record.window, 2, instance ? instance->host_mode : 0);
    if (instance) ForgetWindow(instance.get(), record.owner, record.window);
  }
  bool keep = false;
  const uint32_t kind_value = DestroyedKindValue(GetObjectKind(record));
  if (kind_value != 0 && instance) {
    const LRESULT answer = NotifyOwner(instance.get(), QDN_OBJECTDESTROYED, id | kind_value, 0);
    keep = answer == 1 && (record.flags & kObjectAdopted) != 0;
  }
  // The host may have sent messages from its handler; read the entry again.
  if (GetObjectEntry(id, &record) == 0) return nullptr;
  if (!keep && record.window != nullptr && IsWindow(record.window)) DestroyWindow(record.window);
  if (RemoveObjectEntry(id, false) == kOk && Objects()->Find(id) == nullptr && instance && instance->object_count > 0) {
    --instance->object_count;
  }
  return record.window;
}

int DestroyDeletedObjects(HWND window, CEditorInstance* /*instance*/) {
  int destroyed = 0;
  for (uint16_t id = FindDeletedObject(window); id != 0; id = FindDeletedObject(window)) {
    (void)DestroyObjectWindow(id);
    // An entry kept by a second reference would be found again.
    if (Objects()->Find(id) != nullptr) (void)RemoveObjectEntry(id, true);
    destroyed = 1;
  }
  return destroyed;
}

ErrorCode DestroyWindowObjects(HWND window, CEditorInstance* instance) {
  const uint16_t promised = instance->object_count;
  uint16_t found = 0;
  ObjectList* list = Objects();
  // Every entry of the window, whatever its state: pending and deleted ones too. From the
  // end, so that removing an entry moves none behind it.
  for (;;) {
    uint16_t id = 0;
    if (list != nullptr) {
      std::span<ObjectListEntry> all = list->entries();
      for (size_t i = all.size(); i-- > 0;) {
        if (all[i].owner == window) {
          id = all[i].id;
          break;
        }
      }
    }
    if (id == 0) break;
    (void)DestroyObjectWindow(id);
    if (list->Find(id) != nullptr) (void)RemoveObjectEntry(id, true);
    ++found;
  }
  instance->object_count = 0;
  return found < promised ? kDestroyObjectMissing : kOk;
}

void MarkWindowObjectsDeleted(HWND window) {
  for (uint16_t id = FindNextObject(0, window, 0, 0); id != 0; id = FindNextObject(0, window, 0, 0)) {
    MarkObjectDeleted(static_cast<int16_t>(id));
  }
  // A pending object has no place in the new document either.
  uint16_t pending = 0;
  while (FindPendingObjectInsert(window, nullptr, &pending)) MarkObjectDeleted(static_cast<int16_t>(pending));
}

void CancelObjectInsert(HWND window, CEditorInstance* instance) {
  uint16_t id = 0;
  while (FindPendingObjectInsert(window, nullptr, &id)) {
    (void)DestroyObjectWindow(id);
    if (Objects()->Find(id) != nullptr) (void)RemoveObjectEntry(id, true);
  }
  instance->behaviour_options &= ~kBehaviourObjectWaitsPlacing;
}

HWND GetObjectWindow(uint16_t object_id) {
  ObjectRecord record{};
  if (GetObjectEntry(object_id, &record) == 0 || (record.state & kObjectDeleted)) return nullptr;
  return record.window;
}

bool IsObjectWindowOf(HWND editor, HWND window) {
  if (window == nullptr) return false;
  ObjectList* list = Objects();
  if (list == nullptr) return false;
  const ObjectListEntry* e = list->FindWindow(window);
  return e != nullptr && e->owner == editor;
}

void BroadcastToTextFrames(HWND window, CEditorInstance* /*instance*/, UINT message, WPARAM wparam, LPARAM lparam) {
  for (uint16_t id = FindNextObject(0, window, kFilterTextFrame, 0); id != 0;
       id = FindNextObject(id, window, kFilterTextFrame, 0)) {
    if (HWND frame = GetObjectWindow(id)) SendMessageW(frame, message, wparam, lparam);
  }
}

void ReleaseOleDocument(HWND window) { ReleaseOleModuleDocument(window); }

}  // namespace qd
