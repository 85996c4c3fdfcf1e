// The caret at the end of the main text, with the point of the last shown line.
#include "core/caret_settling.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "layout/line_entry.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {

namespace {

// The main text ends in the first block whose layout stopped where the text no longer fit
// (the blocks after it are not laid out); without such a block, in the last one.
CTextBlock* MainTextEndBlock(const CEditorInstance* instance) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    if (block->line_count >= 1 &&
        block->Line(static_cast<uint32_t>(block->line_count + 1)).hidden_chars == kTrailingTextCut) {
      return block;
    }
  }
  return instance->last_block;
}

}  // namespace

bool MoveCaretToMainTextEnd(CEditorInstance* instance, POINT* point, int32_t metrics[2]) {
  CTextBlock* block = MainTextEndBlock(instance);
  if (block == nullptr || block->line_count < 1) return false;
  const LineEntry& trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
  const int32_t last = block->line_count;
  const LineEntry& line = block->Line(static_cast<uint32_t>(last));
  // The main text ends one before the first character that no longer fit: that is where
  // the last shown line's mark or break stands.
  const int cut = block == instance->last_block && trailing.hidden_chars != kTrailingTextCut
                      ? block->length
                      : std::max(0, trailing.first_char - 1);
  const auto end = static_cast<uint16_t>(std::min<int>(cut, block->length));
  const bool collapsed = instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = end;
  caret.line = last;
  caret.cell = 0;
  instance->caret = caret;
  if (collapsed) {
    AnchorPosition anchor = instance->anchor;
    anchor.block = block;
    anchor.offset = end;
    anchor.cell = 0;
    instance->anchor = anchor;
  }
  point->x = line.text_end;
  point->y = BlockTop(instance, block) + line.top;
  metrics[0] = line.text_top;
  metrics[1] = line.text_height;
  return true;
}

}  // namespace qd
