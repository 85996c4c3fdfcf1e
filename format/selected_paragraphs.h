// The walk over the paragraphs that the selection touches, block by block: in each block
// from the paragraph that holds the piece's start to the one that holds the character before
// its end (the start itself when the piece is empty).
//
// A later block whose piece is empty is not visited: the selection ended on the previous
// block's last paragraph mark.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "edit/selection.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

// visit(block, first, last) with 1-based paragraph indexes; false stops the walk.
template <typename Visit>
void ForEachSelectedParagraphRange(const CEditorInstance* instance, Visit&& visit) {
  CTextBlock* block = nullptr;
  uint16_t from = 0, to = 0;
  SelectionIterator iterator{};
  while (NextSelectionPiece(instance, &block, &from, &to, 0, &iterator) != 0) {
    if (block->paragraphs.empty()) continue;
    if (!iterator.first && from == to) continue;
    const uint16_t first = FindParagraphAtPosInBlock(block, from);
    const uint16_t last = FindParagraphAtPosInBlock(block, to > from ? to - 1 : to);
    if (!visit(block, first, last)) return;
  }
}

}  // namespace qd
