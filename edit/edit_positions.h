// Small helpers every editing operation shares: document positions of block offsets, caret and
// anchor placed together, and the beep of a refused edit or caret move.
#pragma once

#include <cstdint>

#include "edit/selection_ends.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The document position of a block offset; 0 without a block.
int32_t PositionInDocument(const CEditorInstance* instance, const CTextBlock* block, int offset);
// Caret and anchor at one place in the caret's cell; the caret's line stays for the next
// layout pass to find.
void PlaceCaretAndAnchor(CEditorInstance* instance, CTextBlock* block, uint16_t offset);
// MessageBeep for a refused edit, unless the control is told not to beep.
void BeepForRefusal(const CEditorInstance* instance);

}  // namespace qd
