/*
 * Copies what a handler settled on while it ran into the undo record opened for its message, so
 * that closing the record can pick a replay from it. AttachUndoData checks the list state and
 * finds the record just below position; Attach then chooses by message which fields to fill.
 * Copied blocks belong to the record, while plain numbers and a few raw pointers are just stored
 * as values. A failed copy empties the whole history, since a record without its data could not be
 * replayed.
 */
#include "undo/undo_data.h"

#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "edit/selection_positions.h"
#include "undo/field_undo.h"
#include "undo/flat_copies.h"
#include "undo/object_undo.h"
#include "undo/style_undo.h"
#include "undo/range_field_undo.h"
#include "undo/table_undo.h"
#include "undo/toc_undo.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

// The byte counts of the blocks a dialog's result is copied into; 0 for none.
size_t AttachedBytes(UINT message) {
  switch (message) {
    case QDM_SETCHARCOLORS: return 8;
    case QDM_FONTDIALOG:
    case QDM_SETTEXTLANGUAGE: return 108;
    case QDM_PARAGRAPHDIALOG: return 128;
    case QDM_LISTDIALOG: return 166;
    case QDM_TABSDIALOG: return 56;
    default: return 0;
  }
}

// Takes ownership of block only when it is not null. A failed copy leaves the earlier block in
// place, and a second attachment frees the first instead of leaking it.
bool ReplaceLParamBlock(UndoRecord* record, HGLOBAL block) {
  if (block == nullptr) return false;
  if (record->lparam_block != nullptr) GlobalFree(record->lparam_block);
  record->lparam_block = block;
  return true;
}

bool Attach(CEditorInstance* instance, UINT message, WPARAM value, const void* pointer, UndoRecord* record) {
  switch (message) {
    case WM_INPUTLANGCHANGE:
      record->wparam_value = value;
      record->lparam_value = reinterpret_cast<uint64_t>(pointer);
      return true;
    case WM_CHAR:
      // EndUndoRecord reads this flag and has the record replayed as QDM_TYPETEXT instead of
      // completing it as an ordinary keystroke.
      record->flags |= kRecordKeyTaken;
      return true;
    case WM_PASTE:
    case QDM_PASTEFORMAT:
    case QDM_LOAD:
      record->lparam_value = reinterpret_cast<uint64_t>(pointer);
      return true;
    case QDM_SETCHARCOLORS:
    case QDM_LISTDIALOG:
    case QDM_TABSDIALOG:
      record->wparam_value = value;
      [[fallthrough]];
    case QDM_FONTDIALOG:
    case QDM_SETTEXTLANGUAGE:
    case QDM_PARAGRAPHDIALOG:
      // A null pointer counts as success and leaves lparam_block as it was; with no block there,
      // SubstituteReplay picks no replay and the record is dropped.
      return pointer == nullptr || ReplaceLParamBlock(record, AllocCopyBlock(pointer, AttachedBytes(message)));
    case QDM_STYLESDIALOG:
      return AttachStyleChanges(instance, record) == kOk;
    case QDM_INSERTTOC:
      // 1: the table at the caret changed, replayed as its range field; 0: a new table's settings.
      record->wparam_value = value;
      if (pointer == nullptr) return true;
      return ReplaceLParamBlock(record, value != 0 ? CopyRangeFieldInfoForUndo(pointer) : CopyTocSettingsForUndo(pointer));
    case QDM_TABLEATTRDIALOG: {
      // The applied block and its record: the replay applies them again.
      HGLOBAL block = CopyCellAttrBlockForUndo(reinterpret_cast<HGLOBAL>(value));
      if (block == nullptr) return false;
      if (record->held_block != nullptr) GlobalFree(record->held_block);
      record->held_block = block;
      // The same block is reachable through both fields, but only held_block is freed, so
      // wparam_value must never be treated as a second owner.
      record->wparam_value = reinterpret_cast<uint64_t>(block);
      return pointer == nullptr || ReplaceLParamBlock(record, CopyTableFormatRecordForUndo(pointer));
    }
    case QDM_INSERTTABLEDIALOG:
      record->wparam_value = value;
      record->lparam_value = 0;
      return pointer == nullptr || ReplaceLParamBlock(record, CopyInsertTableParamsForUndo(pointer));
    case QDM_PAGESETUPDIALOG:
      record->wparam_value = value;
      // Only the low 16 bits are tested, so 0x2FFFF counts as well as 0xFFFF. The positions read
      // here overwrite those stored when the record was opened.
      if ((value & 0xFFFF) == 0xFFFF) {
        // One section chosen by the selection: the replay sets it there.
        SelectionPositions positions{};
        GetSelectionPositions(instance, &positions);
        record->caret_position = positions.caret;
        record->anchor_position = positions.anchor;
      }
      return pointer == nullptr || ReplaceLParamBlock(record, CopySectionRecordForUndo(pointer));
    case QDM_FORMFIELDDIALOG:
      return pointer == nullptr || ReplaceLParamBlock(record, CopyFieldPropertiesForUndo(pointer));
    case QDM_OBJECTATTRIBUTESDIALOG:
      return pointer == nullptr ||
             CopyObjectDialogRecordForUndo(*static_cast<const ObjectDialogRecord*>(pointer), record) == kOk;
    case QDM_PAGENUMBERFIELDDIALOG:
      return pointer == nullptr || ReplaceLParamBlock(record, CopyFieldTypeRecordForUndo(pointer));
    default:
      return true;  // the attachments of later subsystems come with them
  }
}

}  // namespace

void AttachUndoData(HWND /*window*/, UINT message, WPARAM value, const void* pointer, CEditorInstance* instance) {
  UndoList* list = instance->undo_list;
  if (list == nullptr || (list->flags & (kListSuspended | kListReplaying))) return;
  if (!(list->flags & kListRecordOpen) || list->position == 0) {
    (void)ClearUndoList(list);
    return;
  }
  UndoRecords records(list);
  UndoRecord& top = records[list->position - 1];
  // The message is compared first, so Attach never writes into a record opened for another one.
  if (top.replay_message != message || !Attach(instance, message, value, pointer, &top)) (void)ClearUndoList(list);
}

}  // namespace qd
