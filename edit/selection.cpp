// The ordered selection and the walk over its pieces.
#include "edit/selection.h"

#include <algorithm>

#include "edit/selection_bits.h"
#include "fields/range_field_queries.h"
#include "store/text_block.h"

namespace qd {
using namespace selection_bits;
namespace {

// True when block a comes before block b in the document (a != b).
bool BlockPrecedes(const CTextBlock* a, const CTextBlock* b) {
  for (const CTextBlock* block = a->next; block != nullptr; block = block->next) {
    if (block == b) return true;
  }
  return false;
}

// The anchor as a position; an anchor never set stands at the caret.
void AnchorOf(const CEditorInstance* instance, CTextBlock** block, uint16_t* offset) {
  *block = instance->anchor.block ? instance->anchor.block : instance->caret.block;
  *offset = instance->anchor.block ? instance->anchor.offset : instance->caret.offset;
}

// The first piece of a walk over iterator->range.
int FirstPiece(CTextBlock** block, uint16_t* from, uint16_t* to, SelectionIterator* iterator) {
  const SelectionRange& range = iterator->range;
  *block = range.block_a;
  if (*block == nullptr) return 0;
  *from = range.offset_a;
  *to = range.block_a == range.block_b ? range.offset_b : range.block_a->length;
  if (*to < *from) *to = *from;
  if (iterator->cell_mode != 0) {
    // Cell mode over whole rows: the table walk fills the cells; the text piece stays whole.
    iterator->current_cell = range.cell_a;
    iterator->last_cell = range.block_a == range.block_b ? range.cell_b : 0;
  }
  return 1;
}

// The piece ends where a tracked deletion in it begins; the text after the deletion, when
// the piece goes on beyond it, is the next piece.
void SkipTrackedDeletion(const CEditorInstance* instance, const CTextBlock* block, const uint16_t* from, uint16_t* to,
                         SelectionIterator* iterator) {
  int start = 0;
  int end = 0;
  if (!FindDeletedChangeInRange(instance, block, *from, *to, &start, &end)) return;
  if (end < *to) iterator->resume_offset = static_cast<uint16_t>(end);
  *to = static_cast<uint16_t>(std::max<int>(start, *from));
}

}  // namespace

bool IsCaretBeforeAnchor(const CEditorInstance* instance) {
  const CTextBlock* caret = instance->caret.block;
  const CTextBlock* anchor = instance->anchor.block;
  if (anchor == nullptr || caret == nullptr) return false;
  if (caret == anchor) return instance->caret.offset < instance->anchor.offset;
  return BlockPrecedes(caret, anchor);
}

bool IsCellSelection(const CEditorInstance* instance) {
  const uint16_t caret = instance->caret.cell;
  const uint16_t anchor = instance->anchor.cell;
  if (caret == 0 || anchor == 0) return false;
  if (caret != anchor || instance->caret.block != instance->anchor.block) return true;
  return (instance->style_options & kStyleTextInOneCell) == 0;
}

int GetOrderedSelection(const CEditorInstance* instance, SelectionRange* range, int inclusive) {
  CTextBlock* anchor_block = nullptr;
  uint16_t anchor_offset = 0;
  AnchorOf(instance, &anchor_block, &anchor_offset);
  const bool caret_first = IsCaretBeforeAnchor(instance);
  if (caret_first) {
    *range = SelectionRange{instance->caret.block, anchor_block, instance->caret.offset, anchor_offset,
                            instance->caret.cell, instance->anchor.cell};
  } else {
    *range = SelectionRange{anchor_block, instance->caret.block, anchor_offset, instance->caret.offset,
                            instance->anchor.cell, instance->caret.cell};
  }
  const bool empty = range->block_a == range->block_b && range->offset_a == range->offset_b;
  if (inclusive != 0 && !empty && range->block_b != nullptr) {
    if (range->offset_b > 0) {
      --range->offset_b;
    } else if (range->block_b->prev != nullptr) {
      range->block_b = range->block_b->prev;
      range->offset_b = range->block_b->length > 0 ? static_cast<uint16_t>(range->block_b->length - 1) : 0;
    }
  }
  return caret_first ? 1 : 0;
}

int NextSelectionPiece(const CEditorInstance* instance, CTextBlock** block, uint16_t* from, uint16_t* to,
                       uint32_t flags, SelectionIterator* iterator) {
  if (*block != nullptr) {
    iterator->first = 0;
    if (iterator->last != 0) return 0;
  } else {
    if ((flags & kSelectionWalkGivenRange) != 0) {
      const SelectionRange kept = iterator->range;
      *iterator = SelectionIterator{};
      iterator->range = kept;
    } else {
      *iterator = SelectionIterator{};
      if ((flags & kSelectionWalkDocument) != 0) {
        CTextBlock* last = instance->last_block;
        iterator->range = SelectionRange{instance->first_block, last, 0, last ? last->length : uint16_t{0}, 0, 0};
      } else {
        (void)GetOrderedSelection(instance, &iterator->range, 0);
        // Column pieces belong to the table walk, which joins with the tables; until then a
        // cell selection is walked as the text between its ends.
        iterator->cell_mode = IsCellSelection(instance) ? 1 : 0;
      }
    }
    iterator->first = 1;
    if (FirstPiece(block, from, to, iterator) == 0) return 0;
  }
  if (iterator->first == 0) {
    const SelectionRange& range = iterator->range;
    if (iterator->resume_offset != 0) {
      *from = iterator->resume_offset;
      iterator->resume_offset = 0;
    } else {
      if (*block == range.block_b || (*block)->next == nullptr) return 0;
      *block = (*block)->next;
      *from = 0;
      if (iterator->cell_mode != 0) {
        iterator->current_cell = 1;
        iterator->last_cell = *block == range.block_b ? range.cell_b : 0;
      }
    }
    *to = *block == range.block_b ? range.offset_b : (*block)->length;
    if (*to < *from) *to = *from;
  }
  if ((flags & kSelectionWalkSkipDeleted) != 0 && iterator->cell_mode == 0) SkipTrackedDeletion(instance, *block, from, to, iterator);
  if (*block == iterator->range.block_b && *to == iterator->range.offset_b) iterator->last = 1;
  return 1;
}

int SelectionCoversWholeRows(const CEditorInstance* instance) {
  // Column positions of cells come with the tables; a cell selection counts as whole rows
  // until then, as every text selection does.
  (void)instance;
  return 1;
}

}  // namespace qd
