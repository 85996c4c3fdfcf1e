// SharedIdTable: a process-wide store of records under 16-bit ids with reference counts.
//
// One movable global block holds exactly `count` packed entries {u16 id, i32 reference
// count, record bytes}, sorted by id; the block is null while the store is empty. A new
// entry takes the lowest free id; records compare byte for byte, so callers build them in
// zero-filled buffers. Results are 32-bit: on success the id in the high word and the count
// in the low word; on failure the error in the high word (the low word 0 for interning,
// the unchanged count for releasing). An id that the store does not hold is reported as not
// found (kIdAbsent), never answered with another entry.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

constexpr uint16_t kInternByContents = 0;
constexpr uint16_t kInternAlwaysNew = 0xFFFF;
constexpr uint16_t kEntryNotFound = 0xFFFF;
constexpr uint32_t kSharedEntryHeader = 6;

constexpr uint16_t ResultHigh(uint32_t result) { return static_cast<uint16_t>(result >> 16); }
constexpr uint16_t ResultLow(uint32_t result) { return static_cast<uint16_t>(result & 0xFFFF); }
constexpr uint32_t MakeResult(uint16_t high, uint16_t low) { return (uint32_t{high} << 16) | low; }

// Mode by id: kInternByContents finds an equal record or adds one; kInternAlwaysNew always
// adds; any other id adds one reference to that entry (the record may be null).
uint32_t InternTableEntry(HGLOBAL* store, uint32_t entry_size, uint16_t count, const void* record,
                          uint32_t record_size, uint16_t id);
// One reference less (all with force); the entry goes at 0 and the block with the last one.
uint32_t ReleaseTableEntry(HGLOBAL* store, uint32_t entry_size, uint16_t count, uint16_t id,
                           bool force);
// The 0-based index of the entry with the id; kEntryNotFound when absent.
uint16_t FindTableEntryIndex(const void* entries, uint32_t entry_size, uint16_t count, uint16_t id);
bool HasTableEntry(const void* entries, uint32_t entry_size, uint16_t count, uint16_t id);
// The id of the first entry whose record equals the given one, 0 when none.
uint16_t FindTableEntryByData(const void* entries, uint32_t entry_size, uint16_t count,
                              const void* record, uint32_t record_size);

// One store: its handle and count, as a store's wrapper keeps them.
class SharedIdTable {
 public:
  explicit SharedIdTable(uint32_t record_size) : record_size_(record_size) {}
  ~SharedIdTable() { Clear(); }
  SharedIdTable(const SharedIdTable&) = delete;
  SharedIdTable& operator=(const SharedIdTable&) = delete;

  // The id (below 65536), or the error in the high word with 0 in the low word.
  uint32_t Intern(const void* record, uint16_t id);
  // 0 or the error.
  [[nodiscard]] ErrorCode Release(uint16_t id, bool force);
  // k more references to a held id at one lock; false when the id is not held or the count
  // would pass its range.
  bool AddReferences(uint16_t id, int32_t k);
  // k references less at one lock; the entry goes when none is left, as with Release.
  [[nodiscard]] ErrorCode ReleaseReferences(uint16_t id, int32_t k);
  // Copies the record out; false when the id is not held (nothing written).
  bool Read(uint16_t id, void* record) const;
  // Writes the record of an entry in place; false when the id is not held.
  bool Write(uint16_t id, const void* record);
  // The reference count of an id, 0 when absent.
  int32_t ReferenceCount(uint16_t id) const;
  void SetReferenceCount(uint16_t id, int32_t references);
  // The id of the 0-based entry (entries lie in id order); 0 beyond the count.
  uint16_t IdAt(uint16_t index) const;
  uint16_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Frees every entry (module shut-down).
  void Clear();

 private:
  uint32_t entry_size() const { return kSharedEntryHeader + record_size_; }

  HGLOBAL handle_ = nullptr;
  uint16_t count_ = 0;
  uint32_t record_size_;
};

}  // namespace qd
