// The undo messages: groups, enabling, names and kinds of the next steps, undo, redo and
// clearing. After each, the host is told when undo or redo became available or unavailable.
#include "core/message_families.h"
#include "core/notifications.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "undo/ime_undo.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"
#include "undo/undo_step.h"

namespace qd {
namespace {

constexpr uint32_t kGroupKind = 13;

LRESULT UndoGroup(UndoList* list, WPARAM bits, LPARAM lparam, ErrorCode* error) {
  LRESULT result = 0;
  if (bits & QDUG_BEGIN) {
    // Only the outermost begin takes a name and answers 1; inner ones only count.
    if (list->depth++ == 0) {
      list->flags |= kListGroupOpen;
      const auto* name = reinterpret_cast<const WCHAR*>(lparam);
      if (name != nullptr) {
        HGLOBAL copy = CopyStringBlock(name);
        if (copy == nullptr) {
          *error = undo_error::kNoMemory;
        } else {
          if (list->group_name != nullptr) GlobalFree(list->group_name);
          list->group_name = static_cast<WCHAR*>(static_cast<void*>(copy));
        }
      }
      result = 1;
    }
  }
  if ((bits & QDUG_END) && list->depth > 0) {
    if (--list->depth == 0) {
      list->flags &= static_cast<uint16_t>(~kListGroupBits);
      if (list->group_name != nullptr) GlobalFree(list->group_name);
      list->group_name = nullptr;
    }
    result = 1;
  }
  if (bits & QDUG_SUSPEND) list->flags |= kListSuspended;
  if (bits & QDUG_RESUME) {
    list->flags &= static_cast<uint16_t>(~kListSuspended);
    list->flags |= kListOwnSnapshot;
  }
  return result;
}

// The first record of the step to undo (which 1) or redo (2), or null.
const UndoRecord* StepRecord(const UndoList* list, const UndoRecords& records, WPARAM which) {
  if (which == 1 && list->position > 0) {
    return &records[list->position - CountUndoStep(records.get(), list->position)];
  }
  if (which == 2 && list->position < list->count) return &records[list->position];
  return nullptr;
}

uint32_t StepKind(const UndoRecord* record) {
  if (record == nullptr) return 0;
  return record->group_name != nullptr ? kGroupKind : record->kind;
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                 ErrorCode* error) {
  UndoList* list = instance->undo_list;
  switch (message) {
    case QDM_UNDOGROUP:
      return UndoGroup(list, wparam, lparam, error);
    case QDM_GETUNDONAME: {
      UndoRecords records(list);
      const UndoRecord* record = StepRecord(list, records, wparam);
      if (record == nullptr || record->group_name == nullptr) return 0;
      return reinterpret_cast<LRESULT>(SysAllocString(record->group_name));
    }
    case QDM_GETUNDOKINDS: {
      UndoRecords records(list);
      return static_cast<LRESULT>((StepKind(StepRecord(list, records, 1)) & 0xFFFF) |
                                  ((StepKind(StepRecord(list, records, 2)) & 0xFFFF) << 16));
    }
    case QDM_UNDO:
      if (list->position == 0) return 0;
      (void)UndoStep(window, instance, list, error);
      // A failed undo leaves the document as it was before the step; the history, which
      // no longer matches it step for step, goes.
      if (*error != kOk) (void)ClearUndoList(list);
      return 1;
    case QDM_REDO:
      if (list->position >= list->count) return 0;
      return RedoStep(window, instance, list);
    case QDM_CLEARUNDO:
      return ClearUndoList(list);
    default:
      return 0;
  }
}

void QueueAvailability(CEditorInstance* instance, uint32_t before, uint32_t after, uint32_t count) {
  if ((before > 0) != (after > 0)) QueueNotification(instance, QDN_CANUNDOCHANGED, 0, 1);
  if ((before == count && after < count) || (before < count && after == count)) {
    QueueNotification(instance, QDN_CANREDOCHANGED, 0, 1);
  }
}

}  // namespace

LRESULT HandleUndoMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // The composition's records are still open in pairs; nothing may move the list under them.
  if (IsComposing(instance)) return 0;
  // A message sent by a replayed handler leaves the list alone: the step still walks it.
  if (instance->undo_list != nullptr && (instance->undo_list->flags & kListReplaying)) return 0;
  if (message == QDM_ENABLEUNDO) {
    if (wparam == 1 && instance->undo_list == nullptr) {
      instance->undo_list = CreateUndoList();
      return instance->undo_list != nullptr ? 1 : 0;
    }
    if (wparam == 0 && instance->undo_list != nullptr) {
      DestroyUndoList(instance);
      return 1;
    }
    return 0;
  }
  UndoList* list = instance->undo_list;
  if (list == nullptr) return 0;
  const uint32_t before = list->position;
  ErrorCode error = kOk;
  const LRESULT result = Dispatch(window, message, wparam, lparam, instance, &error);
  if (instance->undo_list != nullptr) QueueAvailability(instance, before, list->position, list->count);
  ReportError(window, error);
  return result;
}

}  // namespace qd
