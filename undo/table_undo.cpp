// Parameter records with embedded strings are copied flat: the record, then each string,
// with the pointers in the copy aimed at the copies. Undo data blocks are fixed memory, so
// the pointers stay good for the record's life.
#include "undo/table_undo.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "tables/cell_attribute_block.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "undo/flat_copies.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

// The kind groups messages and is not unique to one: splitting a table shares 23 with inserting
// one, and columns, borders, attributes, merges and the messages addressed by table id share 22.
constexpr uint32_t kKindInsertTable = 23;
constexpr uint32_t kKindTableFormat = 22;
constexpr uint32_t kKindDeleteCells = 24;
constexpr uint32_t kKindInsertColumn = 25;
constexpr uint32_t kKindDeleteRows = 26;
constexpr uint32_t kKindInsertRows = 27;
constexpr size_t kColumnEntryBytes = 16;
constexpr size_t kAttributesSize = 49;          // the table attributes record
constexpr size_t kAttributesNumberFormat = 19;  // its number format pointer

// The low byte of wParam decides what lParam is: a plain value in mode 0, a 10-byte record in mode
// 2, a parameter record with a name in mode 3. Mode 1 is not recorded and returns 0. The whole
// wParam is kept, so 0x0103 is handled as mode 3 but stored as 0x0103.
uint32_t CaptureInsertTable(WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error) {
  const uint32_t mode = static_cast<uint32_t>(wparam) & 0xFF;
  if (mode == 1) return 0;
  record->replay_message = QDM_INSERTTABLE;
  record->kind = kKindInsertTable;
  record->wparam_value = wparam;
  if (mode == 0) {
    record->lparam_value = static_cast<uint64_t>(lparam);
  } else if ((mode == 2 || mode == 3) && lparam != 0) {
    // Offsets of the string pointers inside the record. CopyRecordWithStrings needs them to copy
    // each string and aim the copy's pointer at it.
    static constexpr size_t kName[] = {offsetof(QDINSERTTABLEPARAMS, name)};
    record->lparam_block = mode == 2 ? AllocCopyBlock(reinterpret_cast<const void*>(lparam), 10)
                                     : CopyRecordWithStrings(reinterpret_cast<const void*>(lparam), sizeof(QDINSERTTABLEPARAMS),
                                                kName, 1);
    if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
  }
  return kRecDropOnZero;
}

// The table id of the message as the record keeps it: a public handle as its index in the
// document's list of tables, a user id as it is. False when it is not recorded.
bool StoreTableId(CEditorInstance* instance, WPARAM wparam, UndoRecord* record) {
  // Only the low 16 bits name the table.
  const auto id = static_cast<uint32_t>(wparam) & 0xFFFF;
  int32_t start = 0;
  int32_t end = 0;
  // Tested before anything is stored, so an unknown table leaves the record's value and positions
  // untouched.
  if (!GetTablePosRange(instance, id, &start, &end)) return false;
  if (IsPublicHandle(id)) {
    const int index = GetTableIndexById(instance, id);
    // Indexes start at 1, and 0 means the handle is not in the list.
    if (index == 0) return false;
    record->wparam_value = static_cast<uint64_t>(index);
    // Tells an index from an id: without this flag the stored 2 of a second table could not be
    // told from a table id of 2.
    record->flags |= kRecordTableIndex;
  } else if (id >= static_cast<uint32_t>(kMinUserId)) {
    record->wparam_value = id;
  } else {
    return false;
  }
  record->caret_position = start;
  record->anchor_position = end;
  return true;
}

// The caret and the anchor carry cell marks that differ (or lie in different blocks): the
// change applies to the selected rows only.
bool HasCellSelection(const CEditorInstance* instance) {
  // Cell number 0 means the position is in no cell, and then there is no cell selection. Caret and
  // anchor both in cell 3 of one block give false; cells 3 and 5, or cell 3 in two different
  // blocks, give true.
  const uint16_t caret = instance->caret.cell;
  const uint16_t anchor = instance->anchor.cell;
  return caret != 0 && anchor != 0 && (caret != anchor || instance->caret.block != instance->anchor.block);
}

// The structure and grid messages: the record keeps the selection, and a change of the
// whole table has its whole range in the snapshot.
uint32_t CaptureGridUndo(UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record,
                         ErrorCode* error) {
  record->replay_message = message;
  switch (message) {
    case QDM_SETTABLECOLUMNS: {
      record->kind = kKindTableFormat;
      // The column count is the low word of wParam and sets how much is read from lParam: 3
      // columns copy 48 bytes. With a count of 0 or a null lParam the record has no block.
      const size_t n = static_cast<size_t>(wparam & 0xFFFF);
      record->wparam_value = n;
      if (lparam != 0 && n != 0) {
        record->lparam_block = AllocCopyBlock(reinterpret_cast<const void*>(lparam), n * kColumnEntryBytes);
        if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      }
      // With a cell selection only the selected rows change, so the whole-table flag is left off.
      // Inserting a column and deleting cells set it whatever the selection is.
      if (!HasCellSelection(instance)) record->flags |= kRecordWholeTable;
      break;
    }
    case QDM_INSERTTABLEROWS:
      record->kind = kKindInsertRows;
      record->wparam_value = wparam;
      record->lparam_value = static_cast<uint64_t>(lparam);
      break;
    case QDM_DELETETABLEROWS:
      record->kind = kKindDeleteRows;
      break;
    case QDM_INSERTTABLECOLUMN:
      record->kind = kKindInsertColumn;
      record->wparam_value = wparam;
      record->flags |= kRecordWholeTable;
      break;
    case QDM_DELETETABLECELLS:
      record->kind = kKindDeleteCells;
      record->wparam_value = wparam;
      record->flags |= kRecordWholeTable;
      break;
    case QDM_SPLITTABLE:
      record->kind = kKindInsertTable;
      record->wparam_value = wparam;
      break;
    case QDM_SETTABLEBORDERS:
      record->kind = kKindTableFormat;
      record->lparam_value = static_cast<uint64_t>(lparam);
      break;
    case QDM_SETTABLEATTR: {
      record->kind = kKindTableFormat;
      // Null attributes still give a record, but one without a block.
      if (lparam == 0) break;
      static constexpr size_t kNumberFormat[] = {kAttributesNumberFormat};
      record->lparam_block = CopyRecordWithStrings(reinterpret_cast<const void*>(lparam), kAttributesSize, kNumberFormat, 1);
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      break;
    }
    case QDM_MERGETABLECELLS:
      record->kind = kKindTableFormat;
      record->wparam_value = wparam;
      break;
    case QDM_APPLYTABLEATTRBLOCK: {
      // The caller keeps its block: the record holds a copy and replays with it.
      record->kind = kKindTableFormat;
      record->held_block = CopyCellAttrBlockForUndo(reinterpret_cast<HGLOBAL>(wparam));
      // A null copy covers a null block, one whose size comes back as 0, a failed lock and a
      // failed allocation alike, so all of these are reported as nothing to record.
      if (record->held_block == nullptr) {
        *error = undo_error::kNothingToRecord;
        break;
      }
      // The replayed wParam is the handle of the record's own copy, so held_block has to live as
      // long as the record can be replayed.
      record->wparam_value = reinterpret_cast<uint64_t>(record->held_block);
      break;
    }
    default:
      break;
  }
  return kRecDropOnZero;
}

}  // namespace

// The block is locked only while it is copied, and it is unlocked even when the allocation fails.
// The caller owns the result.
HGLOBAL CopyCellAttrBlockForUndo(HGLOBAL block) {
  const size_t size = block != nullptr ? GetCellAttrBlockSize(block) : 0;
  const void* data = size != 0 ? GlobalLock(block) : nullptr;
  if (data == nullptr) return nullptr;
  HGLOBAL copy = AllocCopyBlock(data, size);
  GlobalUnlock(block);
  return copy;
}

// The copy carries its own formula and number format strings, so the source record may go away
// afterwards.
HGLOBAL CopyTableFormatRecordForUndo(const void* record) {
  static constexpr size_t kStrings[] = {offsetof(CellAttrRecord, formula), offsetof(CellAttrRecord, number_format)};
  return CopyRecordWithStrings(record, sizeof(CellAttrRecord), kStrings, 2);
}

HGLOBAL CopyInsertTableParamsForUndo(const void* params) {
  static constexpr size_t kName[] = {offsetof(QDINSERTTABLEPARAMS, name)};
  return CopyRecordWithStrings(params, sizeof(QDINSERTTABLEPARAMS), kName, 1);
}

// The first ten cases are the grid messages and must match the list in CaptureTableUndo that leads
// to CaptureGridUndo. A grid message added here but not there would be treated as one addressed by
// table id.
bool IsTableUndoMessage(UINT message) {
  switch (message) {
    case QDM_SETTABLECOLUMNS:
    case QDM_INSERTTABLEROWS:
    case QDM_DELETETABLEROWS:
    case QDM_INSERTTABLECOLUMN:
    case QDM_DELETETABLECELLS:
    case QDM_SPLITTABLE:
    case QDM_SETTABLEBORDERS:
    case QDM_SETTABLEATTR:
    case QDM_MERGETABLECELLS:
    case QDM_APPLYTABLEATTRBLOCK:
    case QDM_INSERTTABLE:
    case QDM_INSERTTABLEDIALOG:
    case QDM_SETTABLEID:
    case QDM_SETCELLFORMAT:
    case QDM_SETCELLTEXT:
    case QDM_SETTABLENAME:
      return true;
    default:
      return false;
  }
}

// Three routes: insertions, grid messages that work on the selection, and messages that name their
// table in wParam. A result of 0 means no record is to be kept, even though some of its fields may
// already be filled.
uint32_t CaptureTableUndo(UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, UndoRecord* record,
                          ErrorCode* error) {
  if (message == QDM_INSERTTABLE) return CaptureInsertTable(wparam, lparam, record, error);
  switch (message) {
    case QDM_SETTABLECOLUMNS:
    case QDM_INSERTTABLEROWS:
    case QDM_DELETETABLEROWS:
    case QDM_INSERTTABLECOLUMN:
    case QDM_DELETETABLECELLS:
    case QDM_SPLITTABLE:
    case QDM_SETTABLEBORDERS:
    case QDM_SETTABLEATTR:
    case QDM_MERGETABLECELLS:
    case QDM_APPLYTABLEATTRBLOCK:
      return CaptureGridUndo(message, wparam, lparam, instance, record, error);
    default:
      break;
  }
  if (message == QDM_INSERTTABLEDIALOG) {
    // Recorded as QDM_INSERTTABLE is; a dialog's result is attached afterwards, and the record
    // is replayed as QDM_INSERTTABLE (mode 3 with the attached record).
    const uint32_t flags = CaptureInsertTable(wparam, lparam, record, error);
    // A mode that is not recorded stays so for the dialog; adding the substitute flag to 0 would
    // turn the refusal into a record.
    if (flags == 0) return 0;
    record->replay_message = QDM_INSERTTABLEDIALOG;
    return flags | kRecSubstitute;
  }
  // At position 0 of an existing list a new id is not recorded, while an instance without a list
  // goes on.
  if (message == QDM_SETTABLEID && instance->undo_list != nullptr && instance->undo_list->position == 0) return 0;
  record->replay_message = message;
  record->kind = kKindTableFormat;
  if (!StoreTableId(instance, wparam, record)) return 0;
  const void* data = reinterpret_cast<const void*>(lparam);
  switch (message) {
    case QDM_SETTABLEID:
      record->lparam_value = static_cast<uint64_t>(lparam);
      break;
    case QDM_SETCELLFORMAT: {
      if (data == nullptr) break;
      const auto* p = static_cast<const QDCELLFORMATPARAMS*>(data);
      static constexpr size_t kStrings[] = {offsetof(QDCELLFORMATPARAMS, cell_string),
                                            offsetof(QDCELLFORMATPARAMS, formula),
                                            offsetof(QDCELLFORMATPARAMS, number_format)};
      // The size field picks the form: at 136 the record has three strings to copy, and with any
      // other size just 42 bytes are copied and no pointer is followed.
      const bool long_form = p->size == 136;
      record->lparam_block = CopyRecordWithStrings(data, long_form ? 136 : 42, kStrings, long_form ? 3 : 0);
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      break;
    }
    case QDM_SETCELLTEXT: {
      if (data == nullptr) break;
      static constexpr size_t kText[] = {offsetof(QDCELLTEXT, text)};
      record->lparam_block = CopyRecordWithStrings(data, sizeof(QDCELLTEXT), kText, 1);
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      break;
    }
    case QDM_SETTABLENAME:
      if (data == nullptr) break;
      record->lparam_block = CopyStringBlock(static_cast<const WCHAR*>(data));
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      break;
    default:
      break;
  }
  // Unlike the grid route, this one adds kRecOwnPositions, since StoreTableId has set caret and
  // anchor to the table's range in place of the selection.
  return kRecDropOnZero | kRecOwnPositions;
}

}  // namespace qd
