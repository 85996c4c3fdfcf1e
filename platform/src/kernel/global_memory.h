// The global memory heap behind GlobalAlloc and friends.
//
// Every block has one record. A movable block is named by a handle of kind GlobalMemory and
// reached only through Lock; a fixed block is named by its own data pointer. by_pointer_
// maps the current data pointer of every block to its record, so a fixed pointer and a
// locked movable pointer both find their block in O(1). Invariants, under mutex_:
//   data != null and capacity >= max(size, 1) for every record (outside moving mode a
//   growing block gets spare capacity, so repeated growth is amortised O(1));
//   fixed blocks have handle 0 and lock_count 0;
//   by_pointer_[record->data] == record for every record, and nothing else is in it.
// In moving mode an unlocked movable block gets a new address on every lock from 0 and on
// every resize, with the old storage freed, so a kept pointer is a use-after-free that the
// address sanitizer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "qdwin/kernel.h"

namespace qdwin::kernel {

#ifdef QD_DEBUG_MEMORY
inline constexpr bool kMovingByDefault = true;
#else
inline constexpr bool kMovingByDefault = false;
#endif

struct GlobalBlock {
  std::byte* data = nullptr;
  SIZE_T size = 0;
  SIZE_T capacity = 0;
  UINT flags = 0;  // GMEM_MOVEABLE, GMEM_DISCARDABLE, GMEM_DDESHARE as asked
  uint32_t lock_count = 0;
  uint64_t handle = 0;  // 0 for a fixed block
};

class GlobalHeap {
 public:
  static GlobalHeap& Get();

  HGLOBAL Alloc(UINT flags, SIZE_T bytes);
  HGLOBAL ReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
  HGLOBAL Free(HGLOBAL mem);
  LPVOID Lock(HGLOBAL mem);
  BOOL Unlock(HGLOBAL mem);
  SIZE_T Size(HGLOBAL mem);
  UINT Flags(HGLOBAL mem);
  HGLOBAL HandleOf(LPCVOID pointer);

  void SetMoving(bool moving);
  void FailAllocations(UINT nth, bool persistent);
  UINT CountBlocks();
  // Walks every record and checks the invariants above; false on the first broken one.
  bool Check();

 private:
  GlobalBlock* Find(HGLOBAL mem);  // a handle or a fixed block's pointer; null otherwise
  bool NextAllocationFails();
  [[nodiscard]] bool MoveTo(GlobalBlock& block, SIZE_T bytes, bool zero_growth);
  [[nodiscard]] bool Grow(GlobalBlock& block, SIZE_T bytes, bool zero_growth);
  [[nodiscard]] bool ResizeInPlace(GlobalBlock& block, SIZE_T bytes, bool zero_growth);
  HGLOBAL Modify(GlobalBlock& block, UINT flags);
  static HGLOBAL NameOf(const GlobalBlock& block);

  std::mutex mutex_;  // guards everything below and every record
  std::unordered_map<const void*, GlobalBlock*> by_pointer_;
  bool moving_ = kMovingByDefault;
  UINT fail_countdown_ = 0;  // 0: no failure pending
  bool fail_persistent_ = false;
  bool failing_ = false;  // a persistent failure has started
};

}  // namespace qdwin::kernel
