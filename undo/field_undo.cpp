/*
 * Fills undo records for the messages that insert, delete or change fields. CaptureFieldUndo notes
 * the message to replay, then either leaves the positions to the selection, for an insertion, or
 * looks the field up and takes its range. Parameters that point to memory of the caller are copied
 * into one block, because that memory may be gone when the message is replayed.
 * CopyRecordWithBlocks does this for the packed records, guided by a list of pointer and size
 * offsets.
 */
#include "undo/field_undo.h"

#include <cstring>
#include <initializer_list>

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

// Where a pointer of a packed record sits and where its byte count does (-1: a string).
struct RecordPointer {
  size_t pointer_at;
  int size_at;
};

// A string's size includes its terminator, so "ab" takes 6 bytes. Other sizes are read with memcpy
// since offsets such as 45 are not aligned.
size_t PointedBytes(const uint8_t* record, const RecordPointer& piece, const void* data) {
  if (data == nullptr) return 0;
  if (piece.size_at < 0) return sizeof(WCHAR) * (WideLength(static_cast<const WCHAR*>(data)) + 1);
  uint32_t size = 0;
  std::memcpy(&size, record + piece.size_at, sizeof(size));
  return size;
}

// The record, then each block its pointers name (from aligned offsets), with the pointers of
// the copy aimed at the copies; a block the record gives no bytes for is cleared.
HGLOBAL CopyRecordWithBlocks(const void* record, size_t size, std::initializer_list<RecordPointer> pieces) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  // Each block starts on a multiple of 8, so an 82-byte record puts its first block at offset 88.
  constexpr size_t kAlign = alignof(uint64_t);
  const auto aligned = [](size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); };
  size_t total = aligned(size);
  // This pass only adds up sizes. The copying pass below has to use the same pieces and the same
  // rounding, or it would write past the block.
  for (const RecordPointer& piece : pieces) {
    const void* data = nullptr;
    std::memcpy(&data, bytes + piece.pointer_at, sizeof(data));
    total += aligned(PointedBytes(bytes, piece, data));
  }
  HGLOBAL block = AllocCopyBlock(nullptr, total);
  if (block == nullptr) return nullptr;
  auto* out = static_cast<uint8_t*>(static_cast<void*>(block));
  std::memcpy(out, bytes, size);
  size_t at = aligned(size);
  for (const RecordPointer& piece : pieces) {
    const void* data = nullptr;
    std::memcpy(&data, bytes + piece.pointer_at, sizeof(data));
    const size_t n = PointedBytes(bytes, piece, data);
    // The null is stored when there is nothing to copy, so that no address from the caller's
    // record survives in the copy. The size field next to it keeps its value.
    const void* copy = nullptr;
    if (n != 0) {
      std::memcpy(out + at, data, n);
      copy = out + at;
      at += aligned(n);
    }
    std::memcpy(out + piece.pointer_at, &copy, sizeof(copy));
  }
  return block;
}

// Offsets of the packed records the field messages take.
constexpr size_t kHostDataRecordSize = 28;        // value 4, size 8, data 12
constexpr size_t kTypeDataRecordSize = 31;        // size 11, data 15
// Pointers take 8 bytes here: the name pointer at 74 fills the record up to its end at 82.
constexpr size_t kPropertiesRecordSize = 82;      // host 45/49, type 62/66, name 74
constexpr size_t kTypedFieldRecordSize = 33;      // text 2, type data 19/23

}  // namespace

HGLOBAL CopyFieldPropertiesForUndo(const void* record) {
  return CopyRecordWithBlocks(record, kPropertiesRecordSize, {{49, 45}, {66, 62}, {74, -1}});
}

HGLOBAL CopyTypedFieldRecordForUndo(const void* record) {
  return CopyRecordWithBlocks(record, kTypedFieldRecordSize, {{2, -1}, {23, 19}});
}

HGLOBAL CopyFieldTypeRecordForUndo(const void* record) {
  return CopyRecordWithBlocks(record, kTypeDataRecordSize, {{15, 11}});
}

// The list has to agree with the cases of CaptureFieldUndo; a message named here but not handled
// there would answer 0 and go unrecorded.
bool IsFieldUndoMessage(UINT message) {
  switch (message) {
    case QDM_SETFIELDATTRIBUTES:
    case QDM_DELETEFIELD:
    case QDM_SETFIELDTEXT:
    case QDM_INSERTFIELD:
    case QDM_TOGGLECHECKBOX:
    case QDM_SETFIELDDATA:
    case QDM_SETFIELDTYPEDATA:
    case QDM_SETFIELDPROPERTIES:
    case QDM_SETFIELDNAME:
    case QDM_INSERTTYPEDFIELD:
    case QDM_PAGENUMBERFIELDDIALOG:
    case QDM_FORMFIELDDIALOG:
      return true;
    default:
      return false;
  }
}

// A failed copy sets *error but still returns the flags, so the caller has to look at both. On
// success *error is left untouched.
uint32_t CaptureFieldUndo(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error) {
  record->replay_message = message;
  if (message == QDM_INSERTFIELD || message == QDM_INSERTTYPEDFIELD) {
    // The positions come from the selection.
    record->kind = kInsertFieldKind;
    // A typed insertion keeps only its record; the wparam is stored for the plain one alone.
    if (message == QDM_INSERTFIELD) record->wparam_value = wparam;
    if (lparam != 0) {
      const auto* from = reinterpret_cast<const void*>(lparam);
      record->lparam_block = message == QDM_INSERTFIELD ? CopyStringBlock(static_cast<const WCHAR*>(from))
                                                        : CopyTypedFieldRecordForUndo(from);
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
    }
    return kRecDropOnZero;
  }
  FieldLocator where{};
  // The field number is the low 16 bits of wparam. When there is no such field the answer is 0,
  // although replay_message has already been set.
  if (!FindField(instance, static_cast<uint16_t>(wparam), &where, nullptr)) return 0;
  // The range begins one position before doc_start: a field from 10 to 15 is recorded as 9 to 15.
  record->anchor_position = where.doc_start - 1;
  record->caret_position = where.doc_end;
  record->wparam_value = static_cast<uint16_t>(wparam);
  record->kind = message == QDM_DELETEFIELD ? kDeleteFieldKind : kFieldKind;
  uint32_t flags = kRecDropOnZero | kRecOwnPositions;
  switch (message) {
    case QDM_SETFIELDATTRIBUTES:
    case QDM_DELETEFIELD:
      // For these two messages lparam is a plain value and no pointer, so nothing is copied.
      record->lparam_value = static_cast<uint64_t>(lparam);
      break;
    case QDM_SETFIELDTEXT:
      if (lparam != 0) {
        record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
        if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      }
      flags |= kRecDropOnLowZero;
      break;
    // The field number stored above is all a replay needs.
    case QDM_TOGGLECHECKBOX:
      break;
    case QDM_PAGENUMBERFIELDDIALOG:
    case QDM_FORMFIELDDIALOG:
      // The dialog's choice is attached when it is applied here, and replayed as the message
      // that sets it; a hosted dialog applies itself later with that message.
      flags |= kRecDropOnOne | kRecSubstitute;
      break;
    case QDM_SETFIELDDATA:
    case QDM_SETFIELDTYPEDATA:
    case QDM_SETFIELDPROPERTIES:
    case QDM_SETFIELDNAME:
      if (lparam != 0) {
        // Each message brings its own record layout, so the copy routine must match the message; a
        // wrong one would read sizes and pointers from the wrong offsets.
        const auto* from = reinterpret_cast<const void*>(lparam);
        HGLOBAL copy = nullptr;
        if (message == QDM_SETFIELDDATA) copy = CopyRecordWithBlocks(from, kHostDataRecordSize, {{12, 8}});
        else if (message == QDM_SETFIELDTYPEDATA) copy = CopyFieldTypeRecordForUndo(from);
        else if (message == QDM_SETFIELDPROPERTIES) copy = CopyFieldPropertiesForUndo(from);
        else copy = CopyStringBlock(static_cast<const WCHAR*>(from));
        record->lparam_block = copy;
        if (copy == nullptr) *error = undo_error::kNoMemory;
      }
      break;
    default:
      return 0;
  }
  return flags;
}

}  // namespace qd
