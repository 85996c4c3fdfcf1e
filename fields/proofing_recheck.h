// Re-checks outside the text primitive: the phrase at a position when the caret leaves a
// word typed letter by letter, and the text of a field whose proofing flag changed.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// With a checker: re-checks the phrase at the 0-based block offset and repaints the
// paragraph there; 0. Without one the offset is the answer.
int RecheckParagraphAt(HWND window, CEditorInstance* instance, CTextBlock* block, int offset);
// The re-check a pending paragraph check (behaviour bit 0x1000000) asks for, at the block and
// offset given, which need not be in the document any more (the bit is cleared).
void RunPendingParagraphCheck(HWND window, CEditorInstance* instance, const CTextBlock* block, int offset);
// Re-checks every block's part of the field and repaints it; false for an unknown field.
bool RecheckField(HWND window, CEditorInstance* instance, uint16_t field_id);

}  // namespace qd
