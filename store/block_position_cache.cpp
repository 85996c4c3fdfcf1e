// The remembered block of the last lookup by position: a step to the asked position from it.
#include "store/block_position_cache.h"

#include "core/editor_instance.h"
#include "layout/deferred_placement.h"
#include "store/text_block.h"

namespace qd {

void ForgetBlockPositions(CEditorInstance* instance) { instance->block_positions = BlockPositionCache{}; }

void NoteBlockLengthChanged(CEditorInstance* instance, const CTextBlock* block) {
  if (instance->block_positions.block != block) ForgetBlockPositions(instance);
  // The run of one line height at the end reads the block's characters and entries too.
  BlockChangedForTail(instance, block);
}

CTextBlock* FindBlockAtPosFromCache(const CEditorInstance* instance, int32_t position, int32_t* offset) {
  BlockPositionCache& cache = instance->block_positions;
  CTextBlock* block = const_cast<CTextBlock*>(cache.block);
  int32_t start = cache.start;
  // From the first block when the position lies nearer to it than to the remembered one.
  if (block == nullptr || position < start - position) {
    block = instance->first_block;
    start = 0;
  }
  // Back to a block that begins at or before the position, then on to the first block that
  // ends after it (or the last block): no block before that one ends after the position.
  while (position < start && block->prev != nullptr) {
    block = block->prev;
    start -= block->length;
  }
  while (block->next != nullptr && position >= start + block->length) {
    start += block->length;
    block = block->next;
  }
  cache.block = block;
  cache.start = start;
  *offset = position - start;
  return block;
}

int32_t RememberedBlockStart(const CEditorInstance* instance, const CTextBlock* block) {
  return block != nullptr && instance->block_positions.block == block ? instance->block_positions.start : -1;
}

}  // namespace qd
