// Field data by field id: existence over the runs, the entries with their owned blocks and
// names, deletion marks and their purge, and free ids.
#include "fields/field_data_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/message_road.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {
// DeleteFieldData's own failures: no table, a table that would not lock, no entry for the id.
constexpr ErrorCode kDeleteNoTable = 0x30C5;
constexpr ErrorCode kDeleteLock = 0x20C6;
constexpr ErrorCode kDeleteNoEntry = 0x30C7;

// The table locked for one call; entries() is null when the lock failed.
class LockedEntries {
 public:
  // The members initialise in declaration order, so handle_ is set before entries_ locks it, and
  // the count follows the lock. With a null handle or a failed lock the count is 0 and Find
  // answers null. The count is a snapshot: a guard made before field_data_count grows does not
  // search the new entry.
  explicit LockedEntries(const CEditorInstance* instance)
      : handle_(instance->field_data),
        entries_(handle_ != nullptr ? static_cast<FieldDataEntry*>(GlobalLock(handle_)) : nullptr),
        count_(entries_ != nullptr ? instance->field_data_count : 0) {}
  ~LockedEntries() {
    if (entries_ != nullptr) GlobalUnlock(handle_);
  }
  LockedEntries(const LockedEntries&) = delete;
  LockedEntries& operator=(const LockedEntries&) = delete;

  FieldDataEntry* entries() const { return entries_; }
  FieldDataEntry* Find(uint16_t field_id) const {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].field_id == field_id) return &entries_[i];
    }
    return nullptr;
  }

 private:
  HGLOBAL handle_;
  FieldDataEntry* entries_;
  int count_;
};

void FreeBlock(HGLOBAL* block) {
  if (*block != nullptr) GlobalFree(*block);
  *block = nullptr;
}

// The extra block and the name hang on the type, so they go with it. Kind and sizes are zeroed
// along with the handles to keep them in step.
void FreeTypeData(FieldDataEntry* e) {
  FreeBlock(&e->type_data);
  FreeBlock(&e->extra_data);
  FreeBlock(&e->name);
  e->type_kind = 0;
  e->type_value = 0;
  e->type_size = 0;
  e->extra_size = 0;
}

void FreeHostData(FieldDataEntry* e) {
  FreeBlock(&e->host_data);
  e->has_host_data = 0;
  e->host_value = 0;
  e->host_size = 0;
}

// A movable copy of the bytes; *copy stays null for none. False when memory ran out.
bool CopyBlock(const void* data, uint32_t size, HGLOBAL* copy) {
  *copy = nullptr;
  // No bytes means success with a null handle. A movable allocation of 0 bytes would give a
  // discarded block that GlobalLock cannot lock, and that would be reported as lack of memory.
  if (size == 0) return true;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  void* bytes = block != nullptr ? GlobalLock(block) : nullptr;
  if (bytes == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return false;
  }
  std::memcpy(bytes, data, size);
  GlobalUnlock(block);
  *copy = block;
  return true;
}

// True when just one of the two says there is data: size 4 with a null pointer, or size 0 with a
// pointer. Size 0 with null is a valid empty block.
bool Mismatched(uint32_t size, const void* data) { return (size == 0) != (data == nullptr); }

// Removes the entry at index, shrinking the table (freed with its last entry).
void RemoveEntry(CEditorInstance* instance, int index) {
  {
    // The entry's blocks must be freed beforehand, because the shift overwrites its handles. The
    // guard's scope ends before the table is resized or freed, either of which would leave its
    // pointer stale.
    LockedEntries table(instance);
    FieldDataEntry* entries = table.entries();
    if (entries == nullptr) return;
    // Moving the later entries down keeps their order. With 4 entries and index 1, entries 2 and 3
    // move to 1 and 2; slot 3 repeats the handles of slot 2 until the count drops to 3.
    for (int i = index; i + 1 < instance->field_data_count; ++i) entries[i] = entries[i + 1];
  }
  --instance->field_data_count;
  if (instance->field_data_count == 0) {
    FreeBlock(&instance->field_data);
    return;
  }
  // Shrinking in place cannot fail in a way that loses entries: keep the larger block then.
  if (HGLOBAL shrunk = GlobalReAlloc(instance->field_data, instance->field_data_count * sizeof(FieldDataEntry),
                                     GMEM_MOVEABLE)) {
    instance->field_data = shrunk;
  }
}

}  // namespace

// Walks the runs, not the table, so a field without data is found too. *type comes from the first
// matching run and is left alone when there is none.
bool FieldExists(const CEditorInstance* instance, uint16_t field_id, uint8_t* type) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      if (type != nullptr) *type = run.field_type;
      return true;
    }
  }
  return false;
}

// Frees the requested parts under the lock, then drops the entry after unlocking if nothing is
// left. The mark bit overrides the others: what 0x103 marks the entry and frees nothing.
ErrorCode DeleteFieldData(CEditorInstance* instance, uint16_t field_id, uint32_t what) {
  if (instance->field_data == nullptr) return kDeleteNoTable;
  int index = -1;
  bool empty = false;
  {
    LockedEntries table(instance);
    if (table.entries() == nullptr) return kDeleteLock;
    FieldDataEntry* e = table.Find(field_id);
    if (e == nullptr) return kDeleteNoEntry;
    index = static_cast<int>(e - table.entries());
    if (what & kFieldDataMarkOnly) {
      e->state |= kFieldDeleteAfterMessage;
      instance->behaviour_options |= kBehaviourFieldDataPurge;
      return kOk;
    }
    if (what & kFieldDataHost) FreeHostData(e);
    if (what & kFieldDataType) FreeTypeData(e);
    // A type kind alone keeps the entry, even with value 0 and no block, since SetFieldName and
    // the extra block depend on the kind.
    empty = !HasHostData(*e) && e->type_kind == 0 && e->type_value == 0 && e->type_data == nullptr;
  }
  if (empty) RemoveEntry(instance, index);
  return kOk;
}

// Each entry is read under a short lock of its own, because DeleteFieldData may move or free the
// table. The index stays put after a removal, as the next entry has slid into the slot: with
// entries 1 and 2 of 0 to 2 marked, both are removed at i = 1.
bool PurgeFieldDataMarks(CEditorInstance* instance) {
  for (int i = 0; i < instance->field_data_count;) {
    uint16_t id = 0;
    bool marked = false;
    {
      LockedEntries table(instance);
      if (table.entries() == nullptr) return false;
      id = table.entries()[i].field_id;
      marked = (table.entries()[i].state & kFieldDeleteAfterMessage) != 0;
    }
    if (!marked) {
      ++i;
      continue;
    }
    const uint16_t before = instance->field_data_count;
    if (DeleteFieldData(instance, id, kFieldDataHost | kFieldDataType) != kOk) return false;
    if (instance->field_data_count == before) ++i;  // kept (it could not shrink): go on
  }
  return true;
}

// The blocks go first, while the table that holds their handles is still there. The null handle
// and count 0 left behind let SetFieldData start a new table.
void FreeFieldData(CEditorInstance* instance) {
  if (instance->field_data != nullptr) {
    LockedEntries table(instance);
    for (int i = 0; table.entries() != nullptr && i < instance->field_data_count; ++i) {
      FreeHostData(&table.entries()[i]);
      FreeTypeData(&table.entries()[i]);
    }
  }
  FreeBlock(&instance->field_data);
  instance->field_data_count = 0;
}

// Works in three steps: check an existing entry, append an empty one if the id is new, then copy
// the data and store it. The table is unlocked in between because growing may move it.
ErrorCode SetFieldData(CEditorInstance* instance, uint16_t field_id, uint8_t kind, int32_t value, uint32_t size,
                       const void* data, bool keep_existing) {
  if (Mismatched(size, data)) return kErrorFieldDataMismatch;
  bool found = false;
  if (instance->field_data != nullptr) {
    LockedEntries table(instance);
    if (table.entries() == nullptr) return kErrorFieldDataLock;
    if (FieldDataEntry* e = table.Find(field_id)) {
      found = true;
      if (e->state & kFieldDeleteAfterMessage) {
        // A deleted field's id came back: its old data goes.
        FreeHostData(e);
        FreeTypeData(e);
        e->state = 0;
      }
      // A kind with neither value nor block does not count as data, so an entry that has type 1
      // and a name can still receive its type data. Host value 7 without a block does count.
      const bool present = kind == 0 ? HasHostData(*e) : (e->type_value != 0 || e->type_data != nullptr);
      if (present) return keep_existing ? kOk : kErrorFieldDataExists;
    }
  }
  if (!found) {
    const uint16_t count = instance->field_data_count;
    if (count == UINT16_MAX) return kErrorFieldDataGrow;
    const size_t bytes = (size_t{count} + 1) * sizeof(FieldDataEntry);
    HGLOBAL grown = instance->field_data == nullptr
                        ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)
                        : GlobalReAlloc(instance->field_data, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    // A failed GlobalReAlloc leaves the old table valid, so the stored handle is replaced after
    // this test.
    if (grown == nullptr) return kErrorFieldDataGrow;
    instance->field_data = grown;
    // This guard took the count before the new entry, so the slot is written by index and the
    // search below uses a fresh guard. The count is raised last, once the slot is filled.
    LockedEntries table(instance);
    if (table.entries() == nullptr) return kErrorFieldDataLock;
    table.entries()[count] = FieldDataEntry{};
    table.entries()[count].field_id = field_id;
    instance->field_data_count = static_cast<uint16_t>(count + 1);
  }
  HGLOBAL copy = nullptr;
  if (!CopyBlock(data, size, &copy)) return kErrorFieldDataCopy;
  LockedEntries table(instance);
  FieldDataEntry* e = table.entries() != nullptr ? table.Find(field_id) : nullptr;
  if (e == nullptr) {
    FreeBlock(&copy);
    return kErrorFieldDataLock;
  }
  if (kind == 0) {
    FreeBlock(&e->host_data);
    e->host_value = value;
    e->host_size = size;
    e->host_data = copy;
    e->has_host_data = HasHostData(*e) ? 1 : 0;
  } else {
    FreeBlock(&e->type_data);
    e->type_kind = kind;
    e->type_value = value;
    e->type_size = size;
    e->type_data = copy;
  }
  return kOk;
}

ErrorCode ReplaceFieldDataBlock(CEditorInstance* instance, uint16_t field_id, uint8_t kind, int32_t value,
                                uint32_t size, const void* data, int which) {
  if (Mismatched(size, data)) return kErrorFieldBlockMismatch;
  if (instance->field_data == nullptr) return kErrorFieldBlockNoTable;
  LockedEntries table(instance);
  if (table.entries() == nullptr) return kErrorFieldBlockLock;
  FieldDataEntry* e = table.Find(field_id);
  if (e == nullptr) return kErrorFieldBlockNoEntry;
  // An extra block for another type is skipped, yet the answer is kOk, so callers cannot tell it
  // from a stored one.
  if (which != kFieldBlockHost && which != kFieldBlockType && kind != e->type_kind) return kOk;
  HGLOBAL copy = nullptr;
  // Copying before freeing leaves the entry as it was when memory runs out.
  if (!CopyBlock(data, size, &copy)) return kErrorFieldBlockCopy;
  if (which == kFieldBlockHost) {
    FreeBlock(&e->host_data);
    e->host_value = value;
    e->host_size = size;
    e->host_data = copy;
    e->has_host_data = HasHostData(*e) ? 1 : 0;
  } else if (which == kFieldBlockType) {
    FreeBlock(&e->type_data);
    e->type_kind = kind;
    e->type_value = value;
    e->type_size = size;
    e->type_data = copy;
  } else {
    FreeBlock(&e->extra_data);
    e->extra_size = size;
    e->extra_data = copy;
  }
  return kOk;
}

bool SetFieldName(CEditorInstance* instance, uint16_t field_id, const WCHAR* name) {
  LockedEntries table(instance);
  FieldDataEntry* e = table.entries() != nullptr ? table.Find(field_id) : nullptr;
  if (e == nullptr || !TypeHasName(e->type_kind)) return false;
  const size_t n = name != nullptr ? std::char_traits<char16_t>::length(name) : 0;
  HGLOBAL copy = nullptr;
  // The ending zero is stored too: a name of 5 characters takes 12 bytes. With n = 0 copy stays
  // null, and the old name is simply freed.
  if (n > 0 && !CopyBlock(name, static_cast<uint32_t>((n + 1) * sizeof(WCHAR)), &copy)) return false;
  FreeBlock(&e->name);
  e->name = copy;
  return true;
}

bool GetFieldDataEntry(const CEditorInstance* instance, uint16_t field_id, FieldDataEntry* entry) {
  if (instance->field_data == nullptr) return false;
  LockedEntries table(instance);
  const FieldDataEntry* e = table.entries() != nullptr ? table.Find(field_id) : nullptr;
  // The copy is shallow: its handles are the table's own, so the caller must not free them, and
  // they go stale when the entry's blocks are replaced or deleted.
  if (e != nullptr) *entry = *e;
  return e != nullptr;
}

namespace {

// Bit i set when id i is taken by a run (or by the table).
void MarkUsedIds(const CEditorInstance* instance, std::vector<bool>* used) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) (*used)[run.field_id] = true;
  }
}

}  // namespace

// Keeps one bit for each 16-bit id. With runs carrying 1, 2 and 4 and an unmarked entry for 3, the
// answer is 5. Id 0 means no field, so the search starts at 1 and 0 reports that the ids are used
// up.
uint16_t FindFreeFieldId(const CEditorInstance* instance) {
  std::vector<bool> used(65536, false);
  MarkUsedIds(instance, &used);
  if (instance->field_data != nullptr) {
    LockedEntries table(instance);
    for (int i = 0; table.entries() != nullptr && i < instance->field_data_count; ++i) {
      // A marked entry's field is gone; a new field may take its id (the entry is cleared).
      if ((table.entries()[i].state & kFieldDeleteAfterMessage) == 0) used[table.entries()[i].field_id] = true;
    }
  }
  for (uint32_t id = 1; id < 65536; ++id) {
    if (!used[id]) return static_cast<uint16_t>(id);
  }
  return 0;
}

uint16_t CountFields(const CEditorInstance* instance) {
  // A run whose id differs from the run before it (across blocks) begins a field.
  uint32_t n = 0;
  // Plain runs update last as well, so an id that returns after plain text counts again: ids 5, 5,
  // 0, 5, 7 give 3.
  uint16_t last = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != 0 && run.field_id != last) ++n;
      last = run.field_id;
    }
  }
  return static_cast<uint16_t>(n > UINT16_MAX ? UINT16_MAX : n);
}

}  // namespace qd

namespace qd {

bool MarkFieldDataState(CEditorInstance* instance, uint16_t field_id, uint16_t bits) {
  if (instance->field_data == nullptr) return false;
  LockedEntries table(instance);
  FieldDataEntry* e = table.entries() != nullptr ? table.Find(field_id) : nullptr;
  if (e != nullptr) e->state = static_cast<uint16_t>(e->state | bits);
  return e != nullptr;
}

std::vector<ChangedField> TakeChangedFieldData(CEditorInstance* instance) {
  std::vector<ChangedField> changed;
  if (instance->field_data == nullptr) return changed;
  LockedEntries table(instance);
  if (table.entries() == nullptr) return changed;
  for (int i = 0; i < instance->field_data_count; ++i) {
    FieldDataEntry& e = table.entries()[i];
    if ((e.state & kFieldChanged) == 0) continue;
    changed.push_back({e.field_id, e.type_kind});
    // Just this bit is cleared, so a deletion mark survives: state 3 becomes 1.
    e.state = static_cast<uint16_t>(e.state & ~kFieldChanged);
  }
  return changed;
}

uint16_t FindFieldByTypeData(const CEditorInstance* instance, const WCHAR* name, uint32_t number) {
  if (instance->field_data == nullptr) return 0;
  LockedEntries table(instance);
  if (table.entries() == nullptr) return 0;
  const size_t length = name != nullptr ? std::char_traits<char16_t>::length(name) : 0;
  for (int i = 0; i < instance->field_data_count; ++i) {
    const FieldDataEntry& e = table.entries()[i];
    if (name == nullptr) {
      if (e.type_kind == 6 && static_cast<uint32_t>(e.type_value) == number) return e.field_id;
      continue;
    }
    // Comparing sizes first rules out longer and shorter names and keeps memcmp within the block.
    // "Top" needs type_size 8: three characters and the zero, 2 bytes each.
    if (e.type_kind != 4 || e.type_data == nullptr || e.type_size != (length + 1) * sizeof(WCHAR)) continue;
    const void* data = GlobalLock(e.type_data);
    const bool same = data != nullptr && std::memcmp(data, name, e.type_size) == 0;
    if (data != nullptr) GlobalUnlock(e.type_data);
    if (same) return e.field_id;
  }
  return 0;
}

}  // namespace qd
