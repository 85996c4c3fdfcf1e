// What the text store asks of embedded objects when text changes under their anchors.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Flags the object deleted (destroyed after the message). Least form: the object list holds
// no objects yet, so nothing is recorded.
void MarkObjectDeleted(int16_t object_id);
// Removes each anchor after `from` and at or before `to` (1-based positions), except a
// paragraph anchor at from + 1 when no paragraph entry was removed and edit flag 0x400000 is
// clear; objects are marked deleted unless edit flag 0x4. Returns the number removed.
int UpdateObjectAnchorsAfterEdit(CEditorInstance* instance, CTextBlock* block, int from, int to,
                                 int paragraphs_removed, uint32_t edit_flags);
// Moves each paragraph anchor back to the first character of its paragraph.
bool SnapObjectAnchorsToParagraphStart(CTextBlock* block);

}  // namespace qd
