// GlobalAlloc, GlobalReAlloc, GlobalFree, GlobalLock/Unlock and the queries, over the
// GlobalHeap records described in global_memory.h.
#include "kernel/global_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/handle_table.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

// Only these flags describe the block for its lifetime. GMEM_ZEROINIT and GMEM_MODIFY concern a
// single call and are dropped.
constexpr UINT kKeptFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE;

// A zero-byte block still owns one byte, so its pointer is unique and locking it succeeds.
SIZE_T StorageFor(SIZE_T bytes) { return std::max<SIZE_T>(bytes, 1); }

bool IsMovable(const GlobalBlock& block) { return (block.flags & GMEM_MOVEABLE) != 0; }

HGLOBAL Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

GlobalHeap& GlobalHeap::Get() {
  static GlobalHeap* heap = new GlobalHeap();  // never destroyed: modules free blocks at exit
  return *heap;
}

// The name callers hold for the block. For a fixed block it changes when the data moves, so
// ReAlloc must compute it after the resize.
HGLOBAL GlobalHeap::NameOf(const GlobalBlock& block) {
  return block.handle ? ToHandle<HGLOBAL>(block.handle) : static_cast<HGLOBAL>(block.data);
}

// The caller must hold mutex_, as for the other private helpers that touch records. The tag bit
// tells a handle from an address. The data pointer of a movable block is refused even though it is
// in the map, so such a block can be named only by its handle.
GlobalBlock* GlobalHeap::Find(HGLOBAL mem) {
  uint64_t value = FromHandle(mem);
  if (HasHandleTag(value)) return static_cast<GlobalBlock*>(LookupHandle(HandleKind::GlobalMemory, value));
  auto it = by_pointer_.find(mem);
  if (it == by_pointer_.end() || it->second->handle != 0) return nullptr;
  return it->second;
}

// With nth 2 the first call passes and the second fails. A persistent failure then sets failing_,
// and later calls fail until FailAllocations is called again; otherwise only that one call fails.
bool GlobalHeap::NextAllocationFails() {
  if (failing_) return true;
  if (fail_countdown_ == 0) return false;
  if (--fail_countdown_ > 0) return false;
  failing_ = fail_persistent_;
  return true;
}

bool GlobalHeap::MoveTo(GlobalBlock& block, SIZE_T bytes, bool zero_growth) {
  SIZE_T capacity = StorageFor(bytes);
  // The new storage is taken while the old is still held, so the address is sure to differ. On
  // failure nothing has been touched and the block stays valid.
  auto* data = static_cast<std::byte*>(std::malloc(capacity));
  if (!data) return false;
  SIZE_T kept = std::min(block.size, bytes);
  std::memcpy(data, block.data, kept);
  if (zero_growth && bytes > kept) std::memset(data + kept, 0, bytes - kept);
  by_pointer_.erase(block.data);
  std::free(block.data);
  block.data = data;
  block.size = bytes;
  block.capacity = capacity;
  by_pointer_.emplace(data, &block);
  return true;
}

bool GlobalHeap::Grow(GlobalBlock& block, SIZE_T bytes, bool zero_growth) {
  // Growing by at least half keeps repeated small growth cheap: from capacity 100, a request for
  // 101 bytes gets 150 and one for 400 gets 400. ReAlloc comes here only when bytes exceeds the
  // capacity, so the size never shrinks.
  SIZE_T capacity = std::max(bytes, block.capacity + block.capacity / 2);
  // The map entry goes first because realloc may free the old address. If realloc fails, the old
  // storage is still valid and the entry is put back below under the unchanged pointer.
  by_pointer_.erase(block.data);
  auto* data = static_cast<std::byte*>(std::realloc(block.data, capacity));
  if (data) {
    if (zero_growth) std::memset(data + block.size, 0, bytes - block.size);
    block.data = data;
    block.size = bytes;
    block.capacity = capacity;
  }
  by_pointer_.emplace(block.data, &block);
  return data != nullptr;
}

bool GlobalHeap::ResizeInPlace(GlobalBlock& block, SIZE_T bytes, bool zero_growth) {
  if (bytes > block.capacity) return false;
  // Clearing starts at the old size, not the old capacity, because spare bytes may hold stale
  // data: after a shrink from 50 to 10, growing back to 50 clears bytes 10 to 49.
  if (zero_growth && bytes > block.size) std::memset(block.data + block.size, 0, bytes - block.size);
  block.size = bytes;
  return true;
}

// Changes attributes only and leaves data and size alone. On a movable block just GMEM_DISCARDABLE
// can change.
HGLOBAL GlobalHeap::Modify(GlobalBlock& block, UINT flags) {
  if (IsMovable(block)) {
    block.flags = (block.flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
  } else if (flags & GMEM_MOVEABLE) {
    // A fixed block becomes movable: from now on it is reached through a new handle.
    uint64_t handle = AddHandle(HandleKind::GlobalMemory, &block);
    // The block is altered only once the handle exists, so a failure leaves it fixed. Afterwards
    // its address still works as a data pointer, but Find no longer accepts it as the block's
    // name.
    if (!handle) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    block.handle = handle;
    block.flags = (flags & kKeptFlags) | GMEM_MOVEABLE;
  }
  return NameOf(block);
}

HGLOBAL GlobalHeap::Alloc(UINT flags, SIZE_T bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (NextAllocationFails()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  SIZE_T capacity = StorageFor(bytes);
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, capacity) : std::malloc(capacity);
  if (!data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  auto* block = new GlobalBlock{static_cast<std::byte*>(data), bytes, capacity, flags & kKeptFlags, 0, 0};
  if (IsMovable(*block)) {
    // The handle refers to the record, so the record must exist first. If no handle is to be had,
    // both are undone before the map has seen them.
    block->handle = AddHandle(HandleKind::GlobalMemory, block);
    if (!block->handle) {
      std::free(data);
      delete block;
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  by_pointer_.emplace(data, block);
  return NameOf(*block);
}

HGLOBAL GlobalHeap::ReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) return Fail(ERROR_INVALID_HANDLE);
  // Attribute changes return before the failure countdown, so they do not use it up, and bytes is
  // ignored.
  if (flags & GMEM_MODIFY) return Modify(*block, flags);
  if (NextAllocationFails()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  bool zero = (flags & GMEM_ZEROINIT) != 0;
  // As on Windows: a locked or fixed block moves only when the caller allows it.
  bool may_move = (IsMovable(*block) && block->lock_count == 0) || (flags & GMEM_MOVEABLE);
  bool done;
  // A block that may not move can use only the capacity it has. One that may move also stays put
  // if the new size fits, except in moving mode, where it is always copied.
  if (!may_move || (!moving_ && bytes <= block->capacity)) {
    done = ResizeInPlace(*block, bytes, zero);
  } else if (moving_) {
    done = MoveTo(*block, bytes, zero);
  } else {
    done = Grow(*block, bytes, zero);
  }
  if (!done) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return NameOf(*block);
}

HGLOBAL GlobalHeap::Free(HGLOBAL mem) {
  // Freeing null succeeds and leaves the last error alone. Otherwise null means success, and the
  // argument itself comes back on failure.
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  if (block->handle) RemoveHandle(HandleKind::GlobalMemory, block->handle);
  by_pointer_.erase(block->data);
  std::free(block->data);
  delete block;
  return nullptr;
}

LPVOID GlobalHeap::Lock(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) return Fail(ERROR_INVALID_HANDLE);
  if (!IsMovable(*block)) return block->data;
  // Moving is best effort: when the new storage cannot be had the block stays where it is.
  if (moving_ && block->lock_count == 0) (void)MoveTo(*block, block->size, false);
  // The count stops at GMEM_LOCKCOUNT so that it fits the bits in which Flags returns it.
  if (block->lock_count < GMEM_LOCKCOUNT) ++block->lock_count;
  return block->data;
}

BOOL GlobalHeap::Unlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!IsMovable(*block)) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  if (block->lock_count == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // TRUE means that the block is still locked. FALSE covers both the last unlock and a failure,
  // and the last error tells them apart: ERROR_SUCCESS for the former.
  if (--block->lock_count > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T GlobalHeap::Size(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

UINT GlobalHeap::Flags(HGLOBAL mem) {
  std::lock_guard<std::mutex> guard(mutex_);
  GlobalBlock* block = Find(mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return block->lock_count | (block->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE));
}

HGLOBAL GlobalHeap::HandleOf(LPCVOID pointer) {
  std::lock_guard<std::mutex> guard(mutex_);
  // This searches the map directly instead of calling Find, so the locked pointer of a movable
  // block yields its handle. Only the start of a block matches, not an address inside it.
  auto it = by_pointer_.find(pointer);
  if (it == by_pointer_.end()) return Fail(ERROR_INVALID_HANDLE);
  return NameOf(*it->second);
}

void GlobalHeap::SetMoving(bool moving) {
  std::lock_guard<std::mutex> guard(mutex_);
  moving_ = moving;
}

void GlobalHeap::FailAllocations(UINT nth, bool persistent) {
  std::lock_guard<std::mutex> guard(mutex_);
  fail_countdown_ = nth;
  fail_persistent_ = persistent && nth > 0;
  failing_ = false;
}

UINT GlobalHeap::CountBlocks() {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<UINT>(by_pointer_.size());
}

bool GlobalHeap::Check() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const auto& [pointer, block] : by_pointer_) {
    if (pointer != block->data || !block->data || block->capacity < StorageFor(block->size)) return false;
    if (IsMovable(*block) != (block->handle != 0)) return false;
    if (!IsMovable(*block) && block->lock_count != 0) return false;
    // The handle table is consulted with mutex_ held, as in Alloc and Free, so table code must not
    // call back into this heap: the mutex is not recursive.
    if (block->handle && LookupHandle(HandleKind::GlobalMemory, block->handle) != block) return false;
  }
  return true;
}

}  // namespace qdwin::kernel

using qdwin::kernel::GlobalHeap;

QDWIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return GlobalHeap::Get().Alloc(flags, bytes); }
QDWIN_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  return GlobalHeap::Get().ReAlloc(mem, bytes, flags);
}
QDWIN_API HGLOBAL GlobalFree(HGLOBAL mem) { return GlobalHeap::Get().Free(mem); }
QDWIN_API LPVOID GlobalLock(HGLOBAL mem) { return GlobalHeap::Get().Lock(mem); }
QDWIN_API BOOL GlobalUnlock(HGLOBAL mem) { return GlobalHeap::Get().Unlock(mem); }
QDWIN_API SIZE_T GlobalSize(HGLOBAL mem) { return GlobalHeap::Get().Size(mem); }
QDWIN_API UINT GlobalFlags(HGLOBAL mem) { return GlobalHeap::Get().Flags(mem); }
QDWIN_API HGLOBAL GlobalHandle(LPCVOID pointer) { return GlobalHeap::Get().HandleOf(pointer); }

QDWIN_API void QdTestSetMovingMemory(BOOL moving) { GlobalHeap::Get().SetMoving(moving != FALSE); }
QDWIN_API void QdTestFailAllocations(UINT nth, BOOL persistent) {
  GlobalHeap::Get().FailAllocations(nth, persistent != FALSE);
}
QDWIN_API UINT QdTestCountGlobalBlocks(void) { return GlobalHeap::Get().CountBlocks(); }
QDWIN_API BOOL QdTestCheckGlobalHeap(void) { return GlobalHeap::Get().Check() ? TRUE : FALSE; }
