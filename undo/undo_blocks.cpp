/*
 * Allocates and fills the fixed global blocks used by undo records, with AllocCopyBlock doing the
 * work for strings and whole blocks.
 */
#include "undo/undo_blocks.h"

#include <cstring>

#include "qdwin/kernel.h"

namespace qd {

size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  if (text != nullptr) {
    while (text[n] != 0) ++n;
  }
  return n;
}

HGLOBAL AllocCopyBlock(const void* data, size_t size) {
  // Size 0 still asks for one byte, so null means only that the allocation failed.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size == 0 ? 1 : size);
  if (block != nullptr && data != nullptr && size != 0) std::memcpy(static_cast<void*>(block), data, size);
  return block;
}

HGLOBAL CopyStringBlock(const WCHAR* text) {
  // Null text counts as length 0, giving two zero bytes.
  return AllocCopyBlock(text, (WideLength(text) + 1) * sizeof(WCHAR));
}

HGLOBAL DuplicateBlock(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  const size_t size = GlobalSize(block);
  const void* data = GlobalLock(block);
  if (data == nullptr) return nullptr;
  HGLOBAL copy = AllocCopyBlock(data, size);
  GlobalUnlock(block);
  return copy;
}

}  // namespace qd
