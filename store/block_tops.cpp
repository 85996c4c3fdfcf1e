// Block tops with a pending shift: paying walks forward from the first block that owes.
#include "store/block_tops.h"

#include <algorithm>
#include <cassert>

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {
namespace {

int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Debug builds mark each block that owes, so that a settled read of one fails.
void MarkOwingBlocks(const CEditorInstance* instance) {
#ifndef NDEBUG
  bool owes = false;
  for (CTextBlock* walk = instance->first_block; walk != nullptr; walk = walk->next) {
    owes = owes || walk == instance->block_shift.from;
    walk->owes_shift = owes;
  }
  assert((owes || instance->block_shift.from == nullptr) && "the block that owes is not in the list");
#else
  (void)instance;
#endif
}

// Pays from the first block that owes up to and including `block`; to the end when `block`
// does not owe (it stands before the first that does, or is null).
void PayThrough(const CEditorInstance* instance, const CTextBlock* block) {
  PendingBlockShift& shift = instance->block_shift;
  for (CTextBlock* walk = shift.from; walk != nullptr; walk = walk->next) {
    walk->stored_top = Saturated(walk->stored_top + shift.owed);
    if (walk == block) {
      shift.from = walk->next;
      if (shift.from == nullptr) shift.owed = 0;
      MarkOwingBlocks(instance);
      return;
    }
  }
  shift = PendingBlockShift{};
  MarkOwingBlocks(instance);
}

// Whether `a` stands before `b` (two blocks of one list): both walk on at once, so the answer
// costs the distance between them, not a walk to the end.
bool Precedes(const CTextBlock* a, const CTextBlock* b) {
  const CTextBlock* from_a = a;
  const CTextBlock* from_b = b;
  while (from_a != nullptr || from_b != nullptr) {
    if (from_a != nullptr) from_a = from_a->next;
    if (from_b != nullptr) from_b = from_b->next;
    if (from_a == b) return true;
    if (from_b == a) return false;
  }
  return false;
}

}  // namespace

int32_t BlockTop(const CEditorInstance* instance, const CTextBlock* block) {
  const PendingBlockShift& shift = instance->block_shift;
  if (shift.from == nullptr) return SettledTop(block);
  // The last block always owes, the first owes only as the first that does: neither needs a walk.
  if (block == shift.from || block == instance->last_block) {
    assert(block->owes_shift);
    return Saturated(block->stored_top + shift.owed);
  }
  if (block->next == shift.from || block == instance->first_block) return SettledTop(block);
  PayThrough(instance, block);
  return SettledTop(block);
}

int32_t SettledTop(const CTextBlock* block) {
  assert(!block->owes_shift && "a block read as settled still owes a shift");
  return block->stored_top;
}

void SettleBlockTop(const CEditorInstance* instance, const CTextBlock* block) {
  const PendingBlockShift& shift = instance->block_shift;
  if (shift.from == nullptr || block->next == shift.from) return;
  if (block == instance->first_block && block != shift.from) return;
  if (block != shift.from && Precedes(block, shift.from)) return;
  PayThrough(instance, block);
}

void SetBlockTop(CEditorInstance* instance, CTextBlock* block, int32_t top) {
  SettleBlockTop(instance, block);
  block->stored_top = top;
}

void ShiftBlocksFrom(CEditorInstance* instance, CTextBlock* from, int64_t by) {
  if (by == 0 || from == nullptr) return;
  PendingBlockShift& shift = instance->block_shift;
  if (shift.from != nullptr && from != shift.from) {
    if (Precedes(from, shift.from)) {
      // The blocks between move now; from the first that owed on they owe the sum.
      for (CTextBlock* walk = from; walk != shift.from; walk = walk->next) {
        walk->stored_top = Saturated(walk->stored_top + by);
      }
      shift.owed += by;
      MarkOwingBlocks(instance);
      return;
    }
    // The blocks before `from` pay what they owe; `from` and the rest owe the sum.
    PayThrough(instance, from->prev);
  }
  if (shift.from == from) {
    shift.owed += by;
  } else {
    assert(shift.from == nullptr);
    shift.from = from;
    shift.owed = by;
  }
  MarkOwingBlocks(instance);
}

void SettleAllBlockTops(const CEditorInstance* instance) {
  if (instance->block_shift.from != nullptr) PayThrough(instance, nullptr);
}

void InitBlockTop(CTextBlock* block, int32_t top) { block->stored_top = top; }

}  // namespace qd
