// The ordered selection and the walk over its pieces.
#include "edit/selection.h"

#include "store/text_block.h"

namespace qd {
namespace {

// True when block a comes before block b in the document (a != b).
bool BlockPrecedes(const CTextBlock* a, const CTextBlock* b) {
  for (const CTextBlock* block = a->next; block != nullptr; block = block->next) {
    if (block == b) return true;
  }
  return false;
}

bool CaretBeforeAnchor(const CEditorInstance* instance) {
  const CTextBlock* caret = instance->caret.block;
  const CTextBlock* anchor = instance->anchor.block;
  // An anchor never set stands at the caret.
  if (anchor == nullptr || caret == nullptr) return false;
  if (caret == anchor) return instance->caret.offset < instance->anchor.offset;
  return BlockPrecedes(caret, anchor);
}

}  // namespace

int GetOrderedSelection(const CEditorInstance* instance, SelectionRange* range, int /*inclusive*/) {
  CTextBlock* caret_block = instance->caret.block;
  CTextBlock* anchor_block = instance->anchor.block ? instance->anchor.block : caret_block;
  const uint16_t anchor_offset = instance->anchor.block ? instance->anchor.offset : instance->caret.offset;
  const bool caret_first = CaretBeforeAnchor(instance);
  if (caret_first) {
    *range = SelectionRange{caret_block, anchor_block, instance->caret.offset, anchor_offset,
                            instance->caret.cell, instance->anchor.cell};
  } else {
    *range = SelectionRange{anchor_block, caret_block, anchor_offset, instance->caret.offset,
                            instance->anchor.cell, instance->caret.cell};
  }
  return caret_first ? 1 : 0;
}

int NextSelectionPiece(const CEditorInstance* instance, CTextBlock** block, uint16_t* from, uint16_t* to,
                       uint32_t flags, SelectionIterator* iterator) {
  if (!iterator->started) {
    iterator->started = true;
    iterator->first = true;
    if ((flags & kSelectionWalkDocument) != 0) {
      *block = instance->first_block;
      iterator->end_block = instance->last_block;
      *from = 0;
      iterator->end_offset = instance->last_block ? instance->last_block->length : 0;
    } else {
      SelectionRange range;
      (void)GetOrderedSelection(instance, &range, 0);
      *block = range.block_a;
      *from = range.offset_a;
      iterator->end_block = range.block_b;
      iterator->end_offset = range.offset_b;
    }
    if (*block == nullptr) return 0;
  } else {
    if (iterator->last || *block == nullptr || (*block)->next == nullptr) return 0;
    iterator->first = false;
    *block = (*block)->next;
    *from = 0;
  }
  iterator->last = *block == iterator->end_block;
  *to = iterator->last ? iterator->end_offset : (*block)->length;
  return 1;
}

}  // namespace qd
