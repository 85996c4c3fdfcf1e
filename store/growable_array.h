// GrowableArray<T>: the counted array that holds a block's section entries and proofing marks.
//
// {items, u16 count, u16 capacity, i32 in-use count, u32 kind word}. Readers raise the
// in-use count around their access (InUseScope); the array is never resized while it is
// above zero. The capacity follows one rule for a new count n: 0 frees the items; with
// d = max(n, 2) the items stay when capacity >= d > capacity / 2; growth below twice the
// capacity doubles it; a shrink at most halves it. Kind bit 0x1 lets a removal empty it.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "store/store_errors.h"
#include "store/store_memory.h"

namespace qd {

constexpr uint32_t kGrowableKindSections = 0;
constexpr uint32_t kGrowableKindProofing = 1;
constexpr uint32_t kGrowableMayEmpty = 0x1;

// The capacity the rule gives for a new count (0 for n = 0).
constexpr uint16_t GrowableCapacityFor(uint16_t capacity, uint16_t n) {
  if (n == 0) return 0;
  const uint32_t d = n < 2 ? 2 : n;
  if (capacity >= d && capacity / 2u < d) return capacity;
  uint32_t wanted = d;
  if (capacity < d && d < 2u * capacity) wanted = 2u * capacity;
  const uint32_t half = capacity / 2u;
  wanted = wanted > half ? wanted : half;
  return static_cast<uint16_t>(wanted > 0xFFFF ? 0xFFFF : wanted);
}

template <typename T>
struct GrowableArray {
  static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

  T* items;
  uint16_t count;
  uint16_t capacity;
  int32_t in_use;
  uint32_t kind;

  T& operator[](uint16_t index) { return items[index]; }
  const T& operator[](uint16_t index) const { return items[index]; }

  // Sets the capacity for a new count n by the rule and then the count; new room is zeroed.
  // *reallocated tells whether the items moved.
  [[nodiscard]] ErrorCode Resize(uint16_t n, bool* reallocated = nullptr) {
    if (reallocated != nullptr) *reallocated = false;
    if (in_use > 0) return store_errors::kGrowableInUse;
    const uint16_t wanted = GrowableCapacityFor(capacity, n);
    if (wanted != capacity) {
      T* moved = nullptr;
      if (wanted > 0) {
        moved = static_cast<T*>(StoreReallocate(nullptr, sizeof(T) * wanted));
        if (moved == nullptr) return store_errors::kGrowableNoItems;
        const uint16_t kept = count < wanted ? count : wanted;
        if (kept > 0) std::memcpy(static_cast<void*>(moved), items, sizeof(T) * kept);
        std::memset(static_cast<void*>(moved + kept), 0, sizeof(T) * (wanted - kept));
      }
      StoreFree(items);
      items = moved;
      capacity = wanted;
      if (reallocated != nullptr) *reallocated = true;
    } else if (n > count) {
      std::memset(static_cast<void*>(items + count), 0, sizeof(T) * (n - count));
    }
    count = n;
    return kOk;
  }

  // Removes n items from the 0-based index and shrinks by the rule.
  [[nodiscard]] ErrorCode Remove(uint16_t index, uint16_t n) {
    if (n > count || index > count - n) return store_errors::kGrowableRemoveTooMany;
    if (n == 0) return kOk;
    if (in_use > 0) return store_errors::kGrowableRemoveInUse;
    if (n == count && (kind & kGrowableMayEmpty) == 0) return store_errors::kGrowableEmptied;
    std::memmove(static_cast<void*>(items + index), items + index + n,
                 sizeof(T) * (count - index - n));
    return Resize(static_cast<uint16_t>(count - n));
  }

  // Inserts one zero-filled item before the 0-based index.
  [[nodiscard]] ErrorCode InsertAt(uint16_t index, const T& item) {
    if (count == 0xFFFF) return store_errors::kGrowableNoItems;
    const uint16_t old_count = count;
    ErrorCode rc = Resize(static_cast<uint16_t>(old_count + 1));
    if (rc != kOk) return rc;
    std::memmove(static_cast<void*>(items + index + 1), items + index,
                 sizeof(T) * (old_count - index));
    items[index] = item;
    return kOk;
  }

  void Free() {
    StoreFree(items);
    items = nullptr;
    count = 0;
    capacity = 0;
    in_use = 0;
  }
};

// Holds an array in use for the life of the scope.
template <typename T>
class InUseScope {
 public:
  explicit InUseScope(GrowableArray<T>& array) : array_(array) { ++array_.in_use; }
  ~InUseScope() { --array_.in_use; }
  InUseScope(const InUseScope&) = delete;
  InUseScope& operator=(const InUseScope&) = delete;

 private:
  GrowableArray<T>& array_;
};

}  // namespace qd
