// SharedIdTable: interning, releasing and lookups over one exact-size movable block.
#include "store/shared_id_table.h"

#include <cstring>

#include "qdwin/kernel.h"
#include "store/store_errors.h"

namespace qd {
namespace {

namespace err = store_errors;

#pragma pack(push, 1)
// Keeps reference-counted records in one movable global block of packed entries, found by linear
// scan. The free functions lock the block, work on its bytes, unlock it before a resize or free,
// and return an id or error packed with a count; SharedIdTable keeps the handle and count between
// calls and takes over the new count on success. Entry pointers hold just while the block is
// locked, so what leaves a call is an id, an index or a copy.
struct EntryHeader {
  uint16_t id;
  int32_t references;
};
#pragma pack(pop)
static_assert(sizeof(EntryHeader) == kSharedEntryHeader);

uint8_t* EntryAt(void* entries, uint32_t entry_size, uint32_t index) {
  return static_cast<uint8_t*>(entries) + size_t{entry_size} * index;
}
const uint8_t* EntryAt(const void* entries, uint32_t entry_size, uint32_t index) {
  return static_cast<const uint8_t*>(entries) + size_t{entry_size} * index;
}
// Copied by bytes because entries are packed: a 7-byte record makes 13-byte entries, so the second
// header lies at offset 13, unaligned.
EntryHeader ReadHeader(const uint8_t* entry) {
  EntryHeader header;
  std::memcpy(&header, entry, sizeof(header));
  return header;
}
void WriteHeader(uint8_t* entry, EntryHeader header) { std::memcpy(entry, &header, sizeof(header)); }

void AddReference(uint8_t* entry, int32_t delta) {
  EntryHeader header = ReadHeader(entry);
  header.references += delta;
  WriteHeader(entry, header);
}

// GHND zero-fills the block, so bytes of the entry beyond the record start as 0. The store's
// handle is set after the last step that can fail; the result is then 0x00010001, id 1 and count
// 1.
uint32_t InternIntoEmptyStore(HGLOBAL* store, uint32_t entry_size, const void* record,
                              uint32_t record_size) {
  if (record == nullptr) return MakeResult(err::kIdNoRecord, 0);
  HGLOBAL block = GlobalAlloc(GHND, entry_size);
  if (block == nullptr) return MakeResult(err::kIdAlloc, 0);
  auto* entry = static_cast<uint8_t*>(GlobalLock(block));
  if (entry == nullptr) {
    GlobalFree(block);
    return MakeResult(err::kIdLockNew, 0);
  }
  WriteHeader(entry, EntryHeader{1, 1});
  std::memcpy(entry + kSharedEntryHeader, record, record_size);
  GlobalUnlock(block);
  *store = block;
  return MakeResult(1, 1);
}

// The lowest id not in use; its index is id - 1, since ids below it are dense.
uint16_t LowestFreeId(const void* entries, uint32_t entry_size, uint16_t count) {
  // Ids 1, 2, 4 stop the loop at 3, since slot 2 holds 4; ids 1, 2, 3 run through to 4. Counting
  // in 32 bits lets the id pass a count of 65535 and end the loop.
  uint32_t id = 1;
  while (id <= count && ReadHeader(EntryAt(entries, entry_size, id - 1)).id == id) ++id;
  return static_cast<uint16_t>(id);
}

uint32_t AddEntry(HGLOBAL* store, uint32_t entry_size, uint16_t count, const void* record,
                  uint32_t record_size) {
  if (record == nullptr) return MakeResult(err::kIdNoRecord, 0);
  // The count after adding must fit the low word; 65536 would come back as 0, which Intern reads
  // as failure.
  if (count == 0xFFFF) return MakeResult(err::kIdGrow, 0);
  HGLOBAL grown = GlobalReAlloc(*store, size_t{entry_size} * (count + 1u), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown == nullptr) return MakeResult(err::kIdGrow, 0);
  *store = grown;
  auto* entries = static_cast<uint8_t*>(GlobalLock(grown));
  // The block has already grown, but the caller keeps its old count, so the spare slot is not read
  // and the next resize works out the size from the count again.
  if (entries == nullptr) return MakeResult(err::kIdLockGrown, 0);
  const uint16_t id = LowestFreeId(entries, entry_size, count);
  const uint32_t index = id - 1u;
  if (id <= count) {
    std::memmove(EntryAt(entries, entry_size, index + 1), EntryAt(entries, entry_size, index),
                 size_t{entry_size} * (count - index));
  }
  uint8_t* entry = EntryAt(entries, entry_size, index);
  WriteHeader(entry, EntryHeader{id, 1});
  std::memcpy(entry + kSharedEntryHeader, record, record_size);
  // After a move the slot still holds the old entry's bytes, so the tail is cleared by hand.
  // entry_size must be at least the header plus record_size, or this unsigned length wraps.
  std::memset(entry + kSharedEntryHeader + record_size, 0, entry_size - kSharedEntryHeader - record_size);
  GlobalUnlock(grown);
  return MakeResult(id, static_cast<uint16_t>(count + 1));
}

}  // namespace

uint16_t FindTableEntryIndex(const void* entries, uint32_t entry_size, uint16_t count, uint16_t id) {
  for (uint32_t i = 0; i < count; ++i) {
    if (ReadHeader(EntryAt(entries, entry_size, i)).id == id) return static_cast<uint16_t>(i);
  }
  return kEntryNotFound;
}

bool HasTableEntry(const void* entries, uint32_t entry_size, uint16_t count, uint16_t id) {
  return FindTableEntryIndex(entries, entry_size, count, id) != kEntryNotFound;
}

// Compares record_size bytes from behind the header, so ids and reference counts play no part.
// Where Write has made two records alike, the lower id wins.
uint16_t FindTableEntryByData(const void* entries, uint32_t entry_size, uint16_t count,
                              const void* record, uint32_t record_size) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = EntryAt(entries, entry_size, i);
    if (std::memcmp(entry + kSharedEntryHeader, record, record_size) == 0) return ReadHeader(entry).id;
  }
  return 0;
}

uint32_t InternTableEntry(HGLOBAL* store, uint32_t entry_size, uint16_t count, const void* record,
                          uint32_t record_size, uint16_t id) {
  if (*store == nullptr) return InternIntoEmptyStore(store, entry_size, record, record_size);
  auto* entries = static_cast<uint8_t*>(GlobalLock(*store));
  if (entries == nullptr) return MakeResult(err::kIdLock, 0);
  uint16_t found = id;
  if (id == kInternByContents && record != nullptr) {
    found = FindTableEntryByData(entries, entry_size, count, record, record_size);
  }
  if (found != kInternByContents && found != kInternAlwaysNew) {
    const uint16_t index = FindTableEntryIndex(entries, entry_size, count, found);
    if (index != kEntryNotFound) AddReference(EntryAt(entries, entry_size, index), 1);
    GlobalUnlock(*store);
    // An id the store does not hold is not found; never another entry's reference.
    if (index == kEntryNotFound) return MakeResult(err::kIdAbsent, 0);
    return MakeResult(found, count);
  }
  // AddEntry reallocates the block, which must not be locked while it may move.
  GlobalUnlock(*store);
  return AddEntry(store, entry_size, count, record, record_size);
}

uint32_t ReleaseTableEntry(HGLOBAL* store, uint32_t entry_size, uint16_t count, uint16_t id,
                           bool force) {
  if (*store == nullptr) return MakeResult(err::kIdNoStore, count);
  auto* entries = static_cast<uint8_t*>(GlobalLock(*store));
  if (entries == nullptr) return MakeResult(err::kIdLockRelease, count);
  const uint16_t index = FindTableEntryIndex(entries, entry_size, count, id);
  if (index == kEntryNotFound) {
    GlobalUnlock(*store);
    return MakeResult(err::kIdAbsent, count);
  }
  uint8_t* entry = EntryAt(entries, entry_size, index);
  EntryHeader header = ReadHeader(entry);
  header.references = force ? 0 : header.references - 1;
  WriteHeader(entry, header);
  // Testing for above 0 also removes an entry whose count was already 0 and is now -1.
  if (header.references > 0) {
    GlobalUnlock(*store);
    return MakeResult(0, count);
  }
  std::memmove(entry, EntryAt(entries, entry_size, index + 1u),
               size_t{entry_size} * (count - index - 1u));
  GlobalUnlock(*store);
  if (count == 1) {
    GlobalFree(*store);
    *store = nullptr;
    return MakeResult(0, 0);
  }
  // A failed shrink keeps the larger block; the count is what matters.
  HGLOBAL shrunk = GlobalReAlloc(*store, size_t{entry_size} * (count - 1u), GMEM_MOVEABLE);
  if (shrunk != nullptr) *store = shrunk;
  return MakeResult(0, static_cast<uint16_t>(count - 1));
}

uint32_t SharedIdTable::Intern(const void* record, uint16_t id) {
  const uint32_t result = InternTableEntry(&handle_, entry_size(), count_, record, record_size_, id);
  // Success has a count of at least 1, so a low word of 0 means failure. 0x00030005 sets the count
  // to 5 and returns id 3; 0x33460000 is returned as it is.
  if (ResultLow(result) == 0) return result;
  count_ = ResultLow(result);
  return ResultHigh(result);
}

ErrorCode SharedIdTable::Release(uint16_t id, bool force) {
  const uint32_t result = ReleaseTableEntry(&handle_, entry_size(), count_, id, force);
  // Here the low word may be 0 on success, when the last entry went, so the high word decides.
  if (ResultHigh(result) != 0) return ResultHigh(result);
  count_ = ResultLow(result);
  if (count_ == 0) handle_ = nullptr;
  return kOk;
}

bool SharedIdTable::AddReferences(uint16_t id, int32_t k) {
  if (handle_ == nullptr || k < 0) return false;
  auto* entries = static_cast<uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return false;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  bool added = false;
  if (index != kEntryNotFound) {
    uint8_t* entry = EntryAt(entries, entry_size(), index);
    // Subtracting from the limit keeps the check itself from overflowing: with k = 3, a count of
    // INT32_MAX - 2 is refused.
    added = ReadHeader(entry).references <= INT32_MAX - k;
    if (added) AddReference(entry, k);
  }
  GlobalUnlock(handle_);
  return added;
}

ErrorCode SharedIdTable::ReleaseReferences(uint16_t id, int32_t k) {
  if (k <= 0) return kOk;
  if (handle_ == nullptr) return err::kIdNoStore;
  auto* entries = static_cast<uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return err::kIdLockRelease;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  bool kept = false;
  if (index != kEntryNotFound) {
    uint8_t* entry = EntryAt(entries, entry_size(), index);
    // Of 5 references, k = 3 leaves 2. With k = 5 or more the count is set to 1, and Release below
    // takes that one and removes the entry.
    kept = ReadHeader(entry).references > k;
    // The last reference goes through Release, which removes the entry.
    AddReference(entry, kept ? -k : 1 - ReadHeader(entry).references);
  }
  // Release locks the block again and may resize or free it, so this lock must end first.
  GlobalUnlock(handle_);
  if (index == kEntryNotFound) return err::kIdAbsent;
  return kept ? kOk : Release(id, false);
}

bool SharedIdTable::Read(uint16_t id, void* record) const {
  if (handle_ == nullptr) return false;
  const auto* entries = static_cast<const uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return false;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  if (index != kEntryNotFound) {
    std::memcpy(record, EntryAt(entries, entry_size(), index) + kSharedEntryHeader, record_size_);
  }
  GlobalUnlock(handle_);
  return index != kEntryNotFound;
}

// Replaces the record for all holders of the id; the id and count stay, and no search is made for
// an equal record elsewhere.
bool SharedIdTable::Write(uint16_t id, const void* record) {
  if (handle_ == nullptr) return false;
  auto* entries = static_cast<uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return false;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  if (index != kEntryNotFound) {
    std::memcpy(EntryAt(entries, entry_size(), index) + kSharedEntryHeader, record, record_size_);
  }
  GlobalUnlock(handle_);
  return index != kEntryNotFound;
}

int32_t SharedIdTable::ReferenceCount(uint16_t id) const {
  if (handle_ == nullptr) return 0;
  const auto* entries = static_cast<const uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return 0;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  const int32_t references =
      index == kEntryNotFound ? 0 : ReadHeader(EntryAt(entries, entry_size(), index)).references;
  GlobalUnlock(handle_);
  return references;
}

// Sets the number alone: a 0 here leaves the entry in place until a Release removes it.
void SharedIdTable::SetReferenceCount(uint16_t id, int32_t references) {
  if (handle_ == nullptr) return;
  auto* entries = static_cast<uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return;
  const uint16_t index = FindTableEntryIndex(entries, entry_size(), count_, id);
  if (index != kEntryNotFound) {
    uint8_t* entry = EntryAt(entries, entry_size(), index);
    EntryHeader header = ReadHeader(entry);
    header.references = references;
    WriteHeader(entry, header);
  }
  GlobalUnlock(handle_);
}

// Releasing away an entry moves the later ones down one index, so a walk that releases as it goes
// should run from the end.
uint16_t SharedIdTable::IdAt(uint16_t index) const {
  if (handle_ == nullptr || index >= count_) return 0;
  const auto* entries = static_cast<const uint8_t*>(GlobalLock(handle_));
  if (entries == nullptr) return 0;
  const uint16_t id = ReadHeader(EntryAt(entries, entry_size(), index)).id;
  GlobalUnlock(handle_);
  return id;
}

// Frees the block whatever the reference counts say. The reset leaves an empty, usable store, so
// the destructor may call this again.
void SharedIdTable::Clear() {
  if (handle_ != nullptr) GlobalFree(handle_);
  handle_ = nullptr;
  count_ = 0;
}

}  // namespace qd
