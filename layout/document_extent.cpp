// The laid-out document's extent from the line tables; one walk over the blocks at most.
#include "layout/document_extent.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "layout/units.h"
#include "objects/object_layout.h"
#include "qd34.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {
namespace {

// The entry one past the last line closes the table: its top is where the block's lines end,
// measured from the block's top.
const LineEntry& Trailing(const CTextBlock* block) { return block->Line(static_cast<uint32_t>(block->line_count + 1)); }

// Passes over blocks until the last one or one whose trailing entry marks the text as cut, and
// measures only that block; an empty document gives 0.
int32_t Height(const CEditorInstance* instance) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    const LineEntry& trailing = Trailing(block);
    if (block->next != nullptr && trailing.hidden_chars != kTrailingTextCut) continue;
    const int64_t end = static_cast<int64_t>(BlockTop(instance, block)) + trailing.top;
    // Object bottoms count from the block's top, and 0 adds nothing: with the block at 1000, lines
    // ending at 240 and an object at 500, the result is 1500, not 1240.
    const int64_t objects = GetMaxObjectBottom(instance, block, 1, block->length + 1);
    return SaturateToInt32(std::max<int64_t>(end, objects != 0 ? BlockTop(instance, block) + objects : end));
  }
  return 0;
}

int32_t Widest(const CEditorInstance* instance, bool rightmost) {
  int32_t widest = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (int32_t index = 1; index <= block->line_count; ++index) {
      const LineEntry& line = block->Line(static_cast<uint32_t>(index));
      int32_t value = rightmost ? line.text_end : line.text_end - line.text_start;
      // For lines with this flag the box's right edge replaces the text end, but only when the
      // rightmost edge is asked for.
      if (rightmost && (line.cell_flags & 0x200) != 0) value = line.box_left + line.box_width;
      widest = std::max(widest, value);
    }
  }
  return widest;
}

}  // namespace

int32_t GetDocumentExtent(const CEditorInstance* instance, char selector) {
  switch (selector) {
    case '%':
      return Widest(instance, false);
    case '+':
      return Widest(instance, true);
    case '&':
      return Height(instance);
    default:
      return 0;
  }
}

// Unlike Height, this ignores objects and cut text.
int32_t GetTextEndY(const CEditorInstance* instance) {
  const CTextBlock* last = instance->last_block;
  if (last == nullptr || last->line_count < 1) return 0;
  return SaturateToInt32(static_cast<int64_t>(BlockTop(instance, last)) + Trailing(last).top);
}

}  // namespace qd
