/*
 * Moves only the caret end of the selection, leaving the anchor's block and offset alone. The
 * document-position overload finds block, offset and line first and hands them on with y as -1, so
 * the layout request bits change only for targets that bring a line top.
 */
#include "edit/selection_extension.h"

#include "core/editor_instance.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "layout/layout_requests.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
using namespace selection_bits;

bool IsInTableRowLine(const CEditorInstance* /*instance*/, const CaretPosition& /*position*/, bool /*with_x*/) {
  // Not in a table: the table roads join with the tables.
  return false;
}

int ExtendSelectionTo(HWND /*window*/, CEditorInstance* instance, HDC /*dc*/, const CaretPosition& target,
                      uint32_t /*flags*/) {
  // 1-5. With neither end on a table row both marks go.
  CaretPosition caret = instance->caret;
  caret.block = target.block;
  caret.offset = target.offset;
  caret.line = target.line != 0 ? target.line : LineOfOffset(target.block, target.offset);
  caret.cell = 0;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.cell = 0;
  instance->anchor = anchor;
  // 6.
  if (target.y >= 0) {
    instance->layout_request_bits &= ~kRequestLocateCaret;
    instance->layout_request_bits |= kRequestWordSelectionStart;
  }
  // 7.
  instance->style_options &= ~kStyleTextInOneCell;
  return 1;
}

int ExtendSelectionTo(HWND window, CEditorInstance* instance, HDC dc, int32_t target, uint32_t flags) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, target, &offset);
  // A position in no block leaves the selection untouched and still answers 1.
  if (block == nullptr) return 1;
  const CaretPosition position{block, offset, LineOfOffset(block, offset), -1, -1, 0};
  return ExtendSelectionTo(window, instance, dc, position, flags);
}

}  // namespace qd
