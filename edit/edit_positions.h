// Small helpers every editing operation shares: document positions of block offsets, caret and
// anchor placed together, and the beep of a refused edit.
#pragma once

#include <cstdint>

#include "edit/selection_ends.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

int32_t PositionInDocument(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset);
// Caret and anchor at one place in the caret's cell; the caret's line stays for the next
// layout pass to find.
void PlaceCaretAndAnchor(CEditorInstance* instance, CTextBlock* block, uint16_t offset);
// Caret and anchor at a document position, outside cells, with the caret's line looked up (1
// when the position lies beyond the laid-out lines).
void PlaceCaretAndAnchorAt(CEditorInstance* instance, int32_t position);
// MessageBeep for a refused edit, unless the control is told not to beep.
void BeepForRefusal(const CEditorInstance* instance);

}  // namespace qd
