/*
 * Redraw is requested in units of lines: both ends of the range are looked up as a block and an
 * offset, then the block chain is walked from one to the other, and each block on the way hands
 * its share of lines to InvalidateLineRange.
 */
#include "render/char_range_invalidation.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "layout/update_area.h"
#include "render/view_invalidation.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

void InvalidateCharRange(HWND window, CEditorInstance* instance, const SelectionPositions* selection, int32_t from,
                         int32_t to) {
  if (instance->style_options & kStyleNoDisplay) return;
  if (selection) {
    from = selection->caret;
    to = selection->anchor;
  }
  if (from > to) std::swap(from, to);
  uint16_t first_offset = 0, last_offset = 0;
  CTextBlock* first = FindBlockAtPos(instance, from, &first_offset);
  CTextBlock* last = FindBlockAtPos(instance, to, &last_offset);
  if (!first || !last) return;
  for (CTextBlock* block = first; block; block = block->next) {
    // Line numbers start at 1. A block strictly between the ends contributes 1 to line_count, and
    // a first line of 0 is raised to 1 in the call below.
    const int32_t first_line = block == first ? FindLineAtPosInBlock(block, first_offset) : 1;
    int32_t last_line = block == last ? FindLineAtPosInBlock(block, last_offset) : block->line_count;
    if (last_line == 0) last_line = block->line_count;  // at the block's end: its last line
    InvalidateLineRange(window, nullptr, instance, block, std::max(first_line, 1), last_line, false);
    if (block == last) break;
  }
}

}  // namespace qd
