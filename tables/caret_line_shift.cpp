/*
 * The constructor records the text origin of one line and Report adds the line's movement since
 * then to the pass, so the object must be made before the lines move and Report called once
 * afterwards; a second call would add the same shift again.
 */
#include "tables/caret_line_shift.h"

#include "core/editor_instance.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "store/text_block.h"

namespace qd {

CaretLineShift::CaretLineShift(const CEditorInstance* instance, const CTextBlock* block, int32_t last_line,
                               LayoutPass* pass) {
  // Each early return leaves pass_ null, which turns Report into a no-op.
  if (pass == nullptr || pass->caret_found == 0 || instance->caret.block != block) return;
  const int32_t line = instance->caret.line;
  if (line < 1 || line > last_line || line > block->line_count) return;
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  block_ = block;
  pass_ = pass;
  line_ = line;
  x_ = entry.text_start;
  y_ = entry.top + entry.text_top;
}

void CaretLineShift::Report() const {
  if (pass_ == nullptr) return;
  const LineEntry& entry = block_->Line(static_cast<uint32_t>(line_));
  pass_->caret_x += entry.text_start - x_;
  pass_->caret_y += entry.top + entry.text_top - y_;
}

}  // namespace qd
