#include "undo/field_undo.h"

#include "core/editor_instance.h"
#include "fields/field_lookup.h"
#include "qd34.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kFieldKind = 31;
constexpr uint32_t kDeleteFieldKind = 33;
constexpr uint32_t kInsertFieldKind = 32;

}  // namespace

bool IsFieldUndoMessage(UINT message) {
  switch (message) {
    case QDM_SETFIELDATTRIBUTES:
    case QDM_DELETEFIELD:
    case QDM_SETFIELDTEXT:
    case QDM_INSERTFIELD:
    case QDM_TOGGLECHECKBOX:
      return true;
    default:
      return false;
  }
}

uint32_t CaptureFieldUndo(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error) {
  record->replay_message = message;
  if (message == QDM_INSERTFIELD) {
    // The positions come from the selection.
    record->kind = kInsertFieldKind;
    record->wparam_value = wparam;
    if (lparam != 0) {
      record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
    }
    return kRecDropOnZero;
  }
  FieldLocator where{};
  if (!FindField(instance, static_cast<uint16_t>(wparam), &where, nullptr)) return 0;
  record->anchor_position = where.doc_start - 1;
  record->caret_position = where.doc_end;
  record->wparam_value = static_cast<uint16_t>(wparam);
  record->kind = message == QDM_DELETEFIELD ? kDeleteFieldKind : kFieldKind;
  uint32_t flags = kRecDropOnZero | kRecOwnPositions;
  switch (message) {
    case QDM_SETFIELDATTRIBUTES:
    case QDM_DELETEFIELD:
      record->lparam_value = static_cast<uint64_t>(lparam);
      break;
    case QDM_SETFIELDTEXT:
      if (lparam != 0) {
        record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
        if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      }
      flags |= kRecDropOnLowZero;
      break;
    case QDM_TOGGLECHECKBOX:
      break;
    default:
      return 0;
  }
  return flags;
}

}  // namespace qd
