// Block tops with a pending shift: a change of a block's height moves every later block,
// and that move is owed instead of paid block by block.
//
// What stays true between calls: every block before `from` stands at its stored top; `from`
// and every block after it (to the last block) stand at their stored top plus `owed`. A null
// `from` means no block owes anything. A new shift costs the distance between its first block
// and `from`: the blocks between pay what they owe (a shift after `from`) or move at once (a
// shift before it). Edits near one another (typing, a replace all going forward) pay a few
// blocks each. A read pays up to the block it reads; a read well before `from` pays
// everything once, as the walk at once did on every edit. A block inserted or deleted pays
// everything first.
//
// Tops are read through BlockTop (any block) or SettledTop (a block known to owe nothing,
// such as the block a pass formats); debug builds mark the blocks that owe and check every
// settled read.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;
struct CEditorInstance;

struct PendingBlockShift {
  CTextBlock* from;  // the first block that owes; null: none owes
  int64_t owed;      // twips
};
static_assert(sizeof(PendingBlockShift) == 16, "keeps the instance's later groups 8-byte aligned");

// Where the block stands, whatever it owes.
int32_t BlockTop(const CEditorInstance* instance, const CTextBlock* block);
// The stored top of a block that owes nothing (the one a pass formats, a block not linked
// yet, a block of a list without an instance).
int32_t SettledTop(const CTextBlock* block);
// Pays what the block owes, so that SettledTop reads it.
void SettleBlockTop(const CEditorInstance* instance, const CTextBlock* block);
// Sets where the block stands.
void SetBlockTop(CEditorInstance* instance, CTextBlock* block, int32_t top);
// Moves `from` and every block after it by `by` twips, without touching them now.
void ShiftBlocksFrom(CEditorInstance* instance, CTextBlock* from, int64_t by);
// Every block pays what it owes (before the block list changes).
void SettleAllBlockTops(const CEditorInstance* instance);
// The top of a block not linked yet.
void InitBlockTop(CTextBlock* block, int32_t top);

}  // namespace qd
