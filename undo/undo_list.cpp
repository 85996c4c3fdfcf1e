/*
 * Manages the storage of the undo history: one movable block holds the full array of records, and
 * position and count say how much of it is in use. The array is locked through UndoRecords for as
 * long as it is indexed. Removing, trimming and destroying free records through FreeUndoRecord,
 * which leaves zeroed slots for later use. The step counters only read the array and walk it by
 * kRecordBeginsStep.
 */
#include "undo/undo_list.h"

#include <cstring>

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "undo/replace_all_undo.h"

namespace qd {
namespace {

void FreeBlock(HGLOBAL* block) {
  if (*block != nullptr) GlobalFree(*block);
  *block = nullptr;
}

}  // namespace

UndoRecords::UndoRecords(const UndoList* list)
    : handle_(list->records), records_(static_cast<UndoRecord*>(GlobalLock(list->records))) {}

UndoRecords::~UndoRecords() {
  if (records_ != nullptr) GlobalUnlock(handle_);
}

UndoList* CreateUndoList() {
  auto* list = static_cast<UndoList*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(UndoList)));
  if (list == nullptr) return nullptr;
  list->records = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(UndoRecord) * kUndoLimit);
  if (list->records == nullptr) {
    GlobalFree(list);
    return nullptr;
  }
  list->limit = kUndoLimit;
  list->trim = kUndoTrim;
  return list;
}

void FreeUndoRecord(UndoRecord* record) {
  ReleaseReplacedPieces(record);
  FreeBlock(&record->wparam_block);
  FreeBlock(&record->lparam_block);
  FreeBlock(&record->snapshot);
  FreeBlock(&record->held_block);
  if (record->group_name != nullptr) GlobalFree(record->group_name);
  if (record->inverse != nullptr) {
    FreeUndoRecord(record->inverse);
    GlobalFree(record->inverse);
  }
  std::memset(record, 0, sizeof(*record));
}

void RemoveUndoRecordsFrom(UndoList* list, uint32_t n) {
  // Without this, n - 1 would wrap for 0. With count 5 and n 3, indexes 2 to 4 are freed and count
  // becomes 2; n at count + 1 frees nothing.
  if (n == 0) n = 1;
  if (n <= list->count) {
    UndoRecords records(list);
    for (uint32_t i = n - 1; i < list->count; ++i) FreeUndoRecord(&records[i]);
  }
  if (list->count >= n - 1) list->count = n - 1;
  if (list->position > list->count) list->position = list->count;
}

int ClearUndoList(UndoList* list) {
  if (list == nullptr) return 1;
  if (list->count > 0) RemoveUndoRecordsFrom(list, 1);
  list->position = 0;
  return 1;
}

void DestroyUndoList(CEditorInstance* instance) {
  UndoList* list = instance->undo_list;
  if (list == nullptr) return;
  (void)ClearUndoList(list);
  if (list->group_name != nullptr) GlobalFree(list->group_name);
  GlobalFree(list->records);
  GlobalFree(list);
  instance->undo_list = nullptr;
}

void TrimUndoList(UndoList* list) {
  UndoRecords records(list);
  const uint32_t trim = list->trim;
  for (uint32_t i = 0; i < trim; ++i) FreeUndoRecord(&records[i]);
  // Needs count to be at least trim, or the unsigned difference wraps. The shift moves ownership
  // of the blocks, so the vacated tail must be zeroed, not freed.
  std::memmove(records.get(), records.get() + trim, sizeof(UndoRecord) * (list->count - trim));
  std::memset(records.get() + (list->count - trim), 0, sizeof(UndoRecord) * trim);
  // The cut may fall inside a step, whose remaining part then becomes a step of its own.
  records[0].flags |= kRecordBeginsStep;
  list->count -= trim;
  list->position = list->position > trim ? list->position - trim : 0;
}

uint32_t CountUndoStep(const UndoRecord* records, uint32_t position) {
  for (uint32_t n = 1; n <= position; ++n) {
    if (records[position - n].flags & kRecordBeginsStep) return n;
  }
  return position;
}

uint32_t CountRedoStep(const UndoRecord* records, uint32_t position, uint32_t count) {
  // The record at position belongs to the step whatever its flags. With position 2, count 5 and
  // starts at 2 and 4, the answer is 2.
  uint32_t n = 1;
  while (position + n < count && !(records[position + n].flags & kRecordBeginsStep)) ++n;
  return position < count ? n : 0;
}

}  // namespace qd
