/*
 * Compares byte ranges and converts movable global blocks into fixed ones.
 */
#include "core/memory_blocks.h"

#include <cstring>

#include "qdwin/kernel.h"

namespace qd {

int BytesDiffer(const void* a, const void* b, size_t length) {
  // An empty range counts as equal without its pointers reaching memcmp.
  if (length == 0) return 0;
  return std::memcmp(a, b, length) != 0 ? 1 : 0;
}

HGLOBAL MakeFixedMemoryCopy(HGLOBAL movable_block) {
  if (!movable_block) return nullptr;
  SIZE_T size = GlobalSize(movable_block);
  // A fixed block's handle is its data address, so only the source needs locking.
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
  if (!copy) return nullptr;  // the caller keeps its block and can go on with it
  const void* source = GlobalLock(movable_block);
  if (!source) {
    GlobalFree(copy);
    return nullptr;
  }
  if (size != 0) std::memcpy(copy, source, size);
  GlobalUnlock(movable_block);
  GlobalFree(movable_block);
  return copy;
}

}  // namespace qd
