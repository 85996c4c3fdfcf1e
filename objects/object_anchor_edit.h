// Object anchors in text blocks: the only link from a document to the object list. A
// character object (mode 0) stands at its object character (code 1) with a kind-1 anchor; a
// paragraph-anchored object has a kind-2 anchor at the first character of its paragraph.
// Anchors are sorted by position; equal positions keep the order of insertion. The
// instance counts its kind-2 anchors (paragraph_anchor_count).
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Flags the object deleted (destroyed after the outermost message), queues
// QDN_OBJECTDELETED and clears the owner's references to its window; the window, or null.
void MarkObjectDeleted(int16_t object_id);
// Removes each anchor after `from` and at or before `to` (1-based positions), except a
// paragraph anchor at from + 1 when no paragraph entry was removed and edit flag 0x400000 is
// clear; objects are marked deleted unless edit flag 0x4. Returns the number removed.
int UpdateObjectAnchorsAfterEdit(CEditorInstance* instance, CTextBlock* block, int from, int to,
                                 int paragraphs_removed, uint32_t edit_flags);
// Moves each paragraph anchor back to the first character of its paragraph.
bool SnapObjectAnchorsToParagraphStart(CTextBlock* block);
// After every anchor whose position is not greater; QDERR_ANCHOR_ALLOC when it cannot grow.
[[nodiscard]] ErrorCode InsertObjectAnchor(CTextBlock* block, int position, uint16_t object_id, uint16_t kind);
// Removes the anchors with 1-based indexes first .. end - 1; the number removed.
int DeleteObjectAnchors(CTextBlock* block, int first, int end);
// The 1-based document position of the object's anchor, -1 when none; the kind when asked.
int32_t GetObjectTextPosition(const CEditorInstance* instance, uint16_t object_id, uint16_t* kind);
// The block and anchor of the object, null when it has none in the document.
CTextBlock* FindObjectAnchorBlock(const CEditorInstance* instance, uint16_t object_id, uint16_t* position,
                                  uint16_t* kind);
uint16_t FindObjectAtAnchor(const CTextBlock* block, int position, uint16_t kind);
// Removes the object's kind-2 anchor (marking it deleted unless flags has 0x4); 1 when found.
int RemoveParagraphObjectAnchor(CEditorInstance* instance, uint16_t object_id, uint32_t flags);
// Marks deleted the objects whose paragraph anchors lie beyond the last block's end.
int DeleteObjectsAnchoredInLastBlock(CEditorInstance* instance);

}  // namespace qd
