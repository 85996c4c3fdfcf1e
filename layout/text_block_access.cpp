// Locking one text block's arrays for a pass, and the per-line position buffer.
//
// The block's own arrays are owned storage and cannot fail to lock; what can fail is their
// absence (a block not yet built whole) and the position buffer, which is movable global
// memory. The buffer holds five arrays of capacity + 1 int32 (the map of a line of up to
// `capacity` characters), so 128 characters take 2580 bytes.
#include "layout/layout_pass.h"

#include <cstring>

#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kInitialPositionCapacity = 128;

SIZE_T PositionBufferBytes(uint32_t capacity) {
  return static_cast<SIZE_T>(capacity + 1) * kPositionArrays * sizeof(int32_t);
}

bool IsComplete(const CTextBlock* block) {
  return block->lines.size() >= 2 && block->line_count >= 1 && block->text.data() != nullptr &&
         block->runs.size() >= 1 && block->paragraphs.size() >= 1;
}

ErrorCode MakePositionBuffer(TextBlockAccess* access) {
  access->position_buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PositionBufferBytes(kInitialPositionCapacity));
  if (access->position_buffer == nullptr) return kErrorPositionBufferAlloc;
  access->positions = static_cast<int32_t*>(GlobalLock(access->position_buffer));
  if (access->positions == nullptr) return kErrorPositionBufferLock;
  access->position_capacity = kInitialPositionCapacity;
  return kOk;
}

}  // namespace

ErrorCode LockTextBlock(CTextBlock* block, TextBlockAccess* access, bool with_position_buffer) {
  *access = TextBlockAccess{};
  if (block == nullptr || !IsComplete(block)) return kErrorBlockIncomplete;
  if (with_position_buffer) {
    const ErrorCode rc = MakePositionBuffer(access);
    if (rc != kOk) {
      UnlockTextBlock(block, access);
      return rc;
    }
  }
  access->lines = block->lines.data();
  access->line_count = block->line_count;
  access->text = block->text.data();
  access->text_length = block->length;
  access->paragraphs = block->paragraphs.data();
  access->paragraph_count = block->paragraph_count();
  return kOk;
}

void UnlockTextBlock(CTextBlock* /*block*/, TextBlockAccess* access) {
  if (access->position_buffer != nullptr) {
    if (access->positions != nullptr) GlobalUnlock(access->position_buffer);
    GlobalFree(access->position_buffer);
  }
  if (access->flow_rects != nullptr) GlobalFree(access->flow_rects);
  *access = TextBlockAccess{};
}

ErrorCode GrowPositionBuffer(TextBlockAccess* access, int n) {
  if (n < 0) n = 0;
  if (access->position_buffer != nullptr && n <= access->position_capacity) return kOk;
  const uint32_t steps = (static_cast<uint32_t>(n) + kPositionBufferStep - 1) / kPositionBufferStep;
  const uint32_t capacity = (steps == 0 ? 1 : steps) * kPositionBufferStep;
  const uint32_t capped = capacity > 0xFFFF ? 0xFFFF : capacity;
  if (access->position_buffer == nullptr) {
    access->position_buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PositionBufferBytes(capped));
    if (access->position_buffer == nullptr) return kErrorPositionBufferGrow;
  } else {
    GlobalUnlock(access->position_buffer);
    access->positions = nullptr;
    HGLOBAL grown = GlobalReAlloc(access->position_buffer, PositionBufferBytes(capped), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) {
      // The old buffer stays whole; lock it again so that the caller still owns a usable one.
      access->positions = static_cast<int32_t*>(GlobalLock(access->position_buffer));
      return access->positions == nullptr ? kErrorPositionBufferRelock : kErrorPositionBufferGrow;
    }
    access->position_buffer = grown;
  }
  access->positions = static_cast<int32_t*>(GlobalLock(access->position_buffer));
  if (access->positions == nullptr) return kErrorPositionBufferRelock;
  access->position_capacity = static_cast<uint16_t>(capped);
  return kOk;
}

}  // namespace qd
