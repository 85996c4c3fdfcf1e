// UndoList and UndoRecord: the per-window list of recorded actions, and the framework that
// opens, stores, trims and frees the records.
//
// What stays true: position <= count <= limit (1000); records at or above count are zero;
// every block a record holds is owned by that record alone, and freeing a record zeroes it.
// The records below position can be undone, those from position up to count redone. A step
// is a record with kRecordBeginsStep and the records above it up to the next such record.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace undo_error {
inline constexpr ErrorCode kNoMemory = 6725;          // QDERR_UNDO_NOMEMORY
inline constexpr ErrorCode kNothingToRecord = 6728;   // QDERR_UNDO_NOTHINGTORECORD
inline constexpr ErrorCode kBadStyleRecord = 6736;    // QDERR_UNDO_BADSTYLERECORD
inline constexpr ErrorCode kNoStyleBase = 14912;      // QDERR_UNDO_NOSTYLEBASE
inline constexpr ErrorCode kImeMismatch = 14913;      // QDERR_UNDO_IMEMISMATCH
inline constexpr ErrorCode kBadPosition = 14914;      // QDERR_UNDO_BADPOSITION
inline constexpr ErrorCode kNoSnapshot = 14918;       // QDERR_UNDO_NOSNAPSHOT
inline constexpr ErrorCode kBadRange = 14919;         // QDERR_UNDO_BADRANGE
}  // namespace undo_error

// UndoList flags.
inline constexpr uint16_t kListSuspended = 0x4;
inline constexpr uint16_t kListStepStored = 0x100;   // the first record of the open group is stored
inline constexpr uint16_t kListGroupOpen = 0x200;
inline constexpr uint16_t kListGroupBits = 0xF00;    // 0x100 to 0x800, cleared when a group ends
inline constexpr uint16_t kListRecordOpen = 0x1000;
inline constexpr uint16_t kListOwnSnapshot = 0x2000;  // the next stored record takes its own snapshot
// Not kept by the list format: set while UndoStep or RedoStep replays, so that nothing the
// replayed handlers do opens, closes or attaches to a record (or clears the list under them).
inline constexpr uint16_t kListReplaying = 0x8000;

// UndoRecord flags.
inline constexpr uint16_t kRecordTableIndex = 0x2;
inline constexpr uint16_t kRecordMarkIndex = 0x4;
inline constexpr uint16_t kRecordKeepSelection = 0x10;   // the replay does not restore the selection
inline constexpr uint16_t kRecordCollapseAfter = 0x20;
inline constexpr uint16_t kRecordBeginsStep = 0x100;
// The caret stood at a text-field edge; the replay applies the field-edge rule first with
// code 2, 1 and 3 respectively.
inline constexpr uint16_t kRecordEdgeTypingOut = 0x200;
inline constexpr uint16_t kRecordEdgeSelected = 0x400;
inline constexpr uint16_t kRecordEdgeBothTypingIn = 0x800;
inline constexpr uint16_t kRecordFieldEdgeBits = 0xE00;
inline constexpr uint16_t kRecordWholeTable = 0x1000;
inline constexpr uint16_t kRecordKeyTaken = 0x2000;      // a list, table, form-field or XML handler took the key

// Recording flags, the value BeginUndoRecord answers.
inline constexpr uint32_t kRecDropOnZero = 0x1;
inline constexpr uint32_t kRecDropOnOne = 0x2;
inline constexpr uint32_t kRecComplete = 0x4;
inline constexpr uint32_t kRecSubstitute = 0x8;
inline constexpr uint32_t kRecDropOnLowZero = 0x10;
inline constexpr uint32_t kRecOwnPositions = 0x20;
inline constexpr uint32_t kRecImeStart = 0x40;

inline constexpr uint32_t kUndoLimit = 1000;
inline constexpr uint32_t kUndoTrim = 500;

struct UndoRecord {
  HGLOBAL snapshot;        // native image of whole blocks taken before the action, or null
  UndoRecord* inverse;     // fixed block whose replay undoes this record, or null
  int32_t snapshot_start;
  int32_t snapshot_end_distance;
  uint32_t replay_message;
  uint64_t wparam_value;
  uint64_t lparam_value;   // not owned
  HGLOBAL wparam_block;
  HGLOBAL lparam_block;
  HGLOBAL held_block;
  uint32_t kind;
  uint16_t flags;
  int32_t caret_position;
  int32_t anchor_position;
  int32_t caret_cell;
  int32_t anchor_cell;
  int32_t mode_bits;
  int32_t tracking_bits;
  WCHAR* group_name;       // fixed block; the first record of a step only
};

struct UndoList {
  HGLOBAL records;  // movable block of kUndoLimit records
  uint32_t position;
  uint32_t count;
  uint32_t limit;
  uint32_t trim;
  uint16_t flags;
  int16_t depth;
  WCHAR* group_name;  // pending name of the outermost group, fixed block
};

// The record array locked for one scope.
class UndoRecords {
 public:
  explicit UndoRecords(const UndoList* list);
  ~UndoRecords();
  UndoRecords(const UndoRecords&) = delete;
  UndoRecords& operator=(const UndoRecords&) = delete;
  UndoRecord* get() const { return records_; }
  UndoRecord& operator[](uint32_t index) const { return records_[index]; }

 private:
  HGLOBAL handle_;
  UndoRecord* records_;
};

// A new empty list, or null when memory is short (nothing stays allocated then).
UndoList* CreateUndoList();
// Removes every record; 1. Flags, depth and the pending group name stay. A null list is left alone.
int ClearUndoList(UndoList* list);
// Frees the instance's list and clears the field.
void DestroyUndoList(CEditorInstance* instance);
// Frees the records n to count (1-based); position and count become n - 1.
void RemoveUndoRecordsFrom(UndoList* list, uint32_t n);
// Frees what one record holds, its inverse too, and zero-fills it.
void FreeUndoRecord(UndoRecord* record);
// Drops the oldest trim records of a full list.
void TrimUndoList(UndoList* list);

// Records of the step below position: from the top down to the nearest step start.
uint32_t CountUndoStep(const UndoRecord* records, uint32_t position);
// Records of the step from position up to the next step start, or to count.
uint32_t CountRedoStep(const UndoRecord* records, uint32_t position, uint32_t count);

}  // namespace qd
