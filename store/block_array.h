// BlockArray<T>: the owned, growable storage behind each array of a text block.
//
// A zero-filled BlockArray is a valid empty array (the blocks are zero-filled records), so it
// has no constructor and is freed explicitly with Free(). Items are plain packed records;
// new room is always zero-filled. Capacity grows by a quarter (never below what is asked)
// and shrinks when a quarter is used, so typing one character at a time does not reallocate
// each time while spare room stays under a fifth of the storage; after a bulk change the
// owner trims it away (ShrinkToFit). A pointer into the items is valid only until the next
// call that changes the count.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "store/store_memory.h"

namespace qd {

template <typename T>
struct BlockArray {
  static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

  T* items;
  uint32_t count;
  uint32_t capacity;

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  T* data() { return items; }
  const T* data() const { return items; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  T& operator[](uint32_t index) {
    assert(index < count);
    return items[index];
  }
  const T& operator[](uint32_t index) const {
    assert(index < count);
    return items[index];
  }
  T& back() { return (*this)[count - 1]; }

  // Room for n items; the count stays. False leaves the array as it was.
  [[nodiscard]] bool Reserve(uint32_t n) {
    if (n <= capacity) return true;
    return Reallocate(GrownCapacity(n));
  }
  // Gives back the spare room. A failed shrink keeps the larger storage: still correct.
  void ShrinkToFit() {
    if (count == 0) {
      Free();
      return;
    }
    if (capacity > count) (void)Reallocate(count);
  }
  // n items; new ones zero-filled. False leaves the array as it was.
  [[nodiscard]] bool Resize(uint32_t n) {
    if (n > count) {
      if (!Reserve(n)) return false;
      std::memset(static_cast<void*>(items + count), 0, sizeof(T) * (n - count));
    }
    count = n;
    ShrinkIfSparse();
    return true;
  }
  // Drops items from the end without giving storage back (room made before stays made).
  void Truncate(uint32_t n) {
    assert(n <= count);
    count = n;
  }
  // n zero-filled items before the 0-based index. False leaves the array as it was.
  [[nodiscard]] bool InsertZeroed(uint32_t index, uint32_t n) {
    assert(index <= count);
    if (n == 0) return true;
    if (!Reserve(count + n)) return false;
    std::memmove(static_cast<void*>(items + index + n), items + index, sizeof(T) * (count - index));
    std::memset(static_cast<void*>(items + index), 0, sizeof(T) * n);
    count += n;
    return true;
  }
  // n items copied from source before the 0-based index; source must lie outside the array.
  // False leaves the array as it was.
  [[nodiscard]] bool InsertCopied(uint32_t index, const T* source, uint32_t n) {
    assert(index <= count);
    if (n == 0) return true;
    if (!Reserve(count + n)) return false;
    std::memmove(static_cast<void*>(items + index + n), items + index, sizeof(T) * (count - index));
    std::memcpy(static_cast<void*>(items + index), source, sizeof(T) * n);
    count += n;
    return true;
  }
  [[nodiscard]] bool Insert(uint32_t index, const T& item) {
    if (!InsertZeroed(index, 1)) return false;
    items[index] = item;
    return true;
  }
  // Removes n items from the 0-based index.
  void Erase(uint32_t index, uint32_t n) {
    assert(index + n <= count);
    if (n == 0) return;
    std::memmove(static_cast<void*>(items + index), items + index + n,
                 sizeof(T) * (count - index - n));
    count -= n;
    ShrinkIfSparse();
  }
  // Appends n items from source. False leaves the array as it was.
  [[nodiscard]] bool Append(const T* source, uint32_t n) {
    if (n == 0) return true;
    if (!Reserve(count + n)) return false;
    std::memcpy(static_cast<void*>(items + count), source, sizeof(T) * n);
    count += n;
    return true;
  }
  // n more items at the end, left for the caller to fill before anything reads them (the
  // one road that skips the zero-fill: a bulk fill writes every item anyway). Null leaves
  // the array as it was.
  [[nodiscard]] T* Extend(uint32_t n) {
    if (!Reserve(count + n)) return nullptr;
    T* added = items + count;
    count += n;
    return added;
  }
  // Whether Extend(n) would allocate storage of exactly count + n items.
  bool ExtendAllocatesExactly(uint32_t n) const {
    return count + n > capacity && GrownCapacity(count + n) == count + n;
  }
  // Extend(n) with storage made ahead (StoreAllocateAhead) of count + n items that already
  // holds the whole array, where ExtendAllocatesExactly(n): it takes the place of Extend's
  // allocation. False (an injected failure) leaves the array and the storage as they were.
  [[nodiscard]] bool ExtendInto(T* storage, uint32_t n) {
    assert(ExtendAllocatesExactly(n));
    if (!StoreTakeOver(storage)) return false;
    StoreFree(items);
    items = storage;
    count += n;
    capacity = count;
    return true;
  }
  void Free() {
    StoreFree(items);
    items = nullptr;
    count = 0;
    capacity = 0;
  }

 private:
  [[nodiscard]] bool Reallocate(uint32_t wanted) {
    void* moved = StoreReallocate(items, sizeof(T) * wanted);
    if (moved == nullptr) return false;
    items = static_cast<T*>(moved);
    capacity = wanted;
    return true;
  }
  // A quarter over the current capacity, at least n and 4: a fixed fraction keeps growth
  // amortised constant per item, and a small one keeps memory near the count.
  uint32_t GrownCapacity(uint32_t n) const {
    uint64_t wanted = static_cast<uint64_t>(capacity) + capacity / 4;
    if (wanted < n) wanted = n;
    if (wanted < 4) wanted = 4;
    return wanted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted);
  }
  // A failed shrink keeps the larger storage: slower to free, still correct.
  void ShrinkIfSparse() {
    if (count == 0) {
      Free();
      return;
    }
    if (capacity > 16 && count < capacity / 4) (void)Reallocate(capacity / 2);
  }
};

}  // namespace qd
