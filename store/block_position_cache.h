// The document position of the block last found by position, remembered for the next lookup.
//
// Lookups by position come in runs near one another (a caret that types, a format applied
// run by run over a loading document): stepping from the remembered block costs the blocks
// between, not a walk from the document start. The remembered start depends on the order of
// the blocks and on the lengths of the blocks before it. Every writer of the block list, and
// every change of a block's length other than the remembered block's own, forgets it (a
// length change of the remembered block leaves its start as it is). Debug builds check every
// answer against the walk.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;
struct CEditorInstance;

struct BlockPositionCache {
  const CTextBlock* block;  // null: nothing remembered
  int32_t start;            // the document position of the block's first character
  int32_t reserved;
};
static_assert(sizeof(BlockPositionCache) == 16, "keeps the instance's later groups 8-byte aligned");

// Called by every writer of the block list, after the change.
void ForgetBlockPositions(CEditorInstance* instance);
// Called after the length of `block` changed.
void NoteBlockLengthChanged(CEditorInstance* instance, const CTextBlock* block);
// The block holding the position and the position's offset in it, as FindBlockAtPos answers;
// remembers the answer. The instance must have a block.
CTextBlock* FindBlockAtPosFromCache(const CEditorInstance* instance, int32_t position, int32_t* offset);
// The start of the block from the remembered start where it is that block; -1 otherwise.
int32_t RememberedBlockStart(const CEditorInstance* instance, const CTextBlock* block);

}  // namespace qd
