#include "edit/edit_positions.h"

#include "core/editor_instance.h"
#include "edit/edit_bits.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

int32_t PositionInDocument(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset) {
  return GetBlockStartPos(instance, block) + offset;
}

// Caret and anchor are packed records: written whole, never through a field pointer.
void PlaceCaretAndAnchor(CEditorInstance* instance, CTextBlock* block, uint16_t offset) {
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = block;
  anchor.offset = offset;
  anchor.cell = caret.cell;
  instance->anchor = anchor;
}

void PlaceCaretAndAnchorAt(CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return;
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  caret.cell = 0;
  const int32_t line = FindLineAtPosInBlock(block, offset);
  caret.line = line > 0 ? line : 1;
  instance->caret = caret;
  PlaceCaretAndAnchor(instance, block, offset);
}

void BeepForRefusal(const CEditorInstance* instance) {
  if ((instance->behaviour_options & behaviour_bits::kNoBeep) == 0) (void)MessageBeep(0);
}

}  // namespace qd
