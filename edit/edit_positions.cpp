/*
 * Turns block offsets into document positions, sets caret and anchor to one place, and sounds the
 * refusal beep; all state lives in the instance the caller passes.
 */
#include "edit/edit_positions.h"

#include "core/editor_instance.h"
#include "edit/selection_bits.h"
#include "qdwin/user.h"
#include "store/text_block.h"

namespace qd {

int32_t PositionInDocument(const CEditorInstance* instance, const CTextBlock* block, int offset) {
  return block != nullptr ? GetBlockStartPos(instance, block) + offset : 0;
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
  // Only block and offset change in the caret, so its cell survives and is copied to the anchor.
  anchor.cell = caret.cell;
  instance->anchor = anchor;
}

void BeepForRefusal(const CEditorInstance* instance) {
  if ((instance->behaviour_options & selection_bits::kBehaviourBeepOff) == 0) (void)MessageBeep(0);
}

}  // namespace qd
