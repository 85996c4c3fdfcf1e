// Line entries of a fresh block's paragraphs (see fresh_block_lines.h).
#include "layout/fresh_block_lines.h"

#include <cassert>
#include <cstring>

#include "store/store_errors.h"
#include "store/text_block.h"

namespace qd {

ErrorCode AddLinesForNewParagraphs(CTextBlock* block, int32_t k) {
  assert(block->line_count == 1 && block->lines.size() == 2);
  if (k <= 0) return kOk;
  // The first paragraph's last line: the one line, unless it names a later paragraph.
  const uint32_t last = block->lines[0].paragraph <= 1 ? 1 : 0;
  const LineEntry model = block->lines[0];
  const auto added = static_cast<uint32_t>(k);
  if (block->lines.Extend(added) == nullptr) return store_errors::kLineGrow;
  LineEntry* lines = block->lines.data();
  std::memmove(static_cast<void*>(lines + last + added), lines + last, sizeof(LineEntry) * (2 - last));
  for (uint32_t index = last + added; index < block->lines.size(); ++index) {
    LineEntry& moved = lines[index];
    moved.paragraph = static_cast<uint16_t>(moved.paragraph + k);
    if (moved.row_reference >= static_cast<int32_t>(last) + 1) moved.row_reference += k;
  }
  // The new lines differ in their paragraph only: one is made and copied, as making each
  // afresh (zeroing it on the stack, then reading it back) stalls every copy.
  LineEntry line = MakeLineLike(model, 2);
  for (uint32_t n = 0; n < added; ++n) {
    line.paragraph = static_cast<uint16_t>(2 + n);
    lines[last + n] = line;
  }
  block->line_count += k;
  return kOk;
}

}  // namespace qd
