// Anchors: insertion, removal, lookups, and their update after edits.
#include "objects/object_anchor_edit.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "objects/object_anchor.h"
#include "qd34.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

// Keeps the sorted anchor array of each text block in step with the text and answers where an
// object stands. Lookups walk the blocks from first_block or search one block by position, while
// the removers also lower paragraph_anchor_count for paragraph anchors and, depending on flags,
// mark the object deleted. Here the anchors are scanned once, and those in the edited range are
// erased in place.
int UpdateObjectAnchorsAfterEdit(CEditorInstance* instance, CTextBlock* block, int from, int to,
                                 int paragraphs_removed, uint32_t edit_flags) {
  int removed = 0;
  for (uint32_t i = 0; i < block->anchors.size();) {
    const ObjectAnchor anchor = block->anchors[i];
    // The range is half open: from 3 and to 6 cover positions 4, 5 and 6.
    const bool inside = anchor.position > from && anchor.position <= to;
    // With from 3, a paragraph anchor at 4 survives as long as the edit removed no paragraph.
    const bool kept_paragraph_anchor = anchor.kind == kAnchorToParagraph && anchor.position == from + 1 &&
                                       paragraphs_removed == 0 && (edit_flags & 0x400000) == 0;
    if (!inside || kept_paragraph_anchor) {
      ++i;
      continue;
    }
    if ((edit_flags & 0x4) == 0) MarkObjectDeleted(anchor.object_id);
    if (anchor.kind == kAnchorToParagraph && instance->paragraph_anchor_count > 0) {
      --instance->paragraph_anchor_count;
    }
    // i is not advanced, because the next anchor slides into this slot.
    block->anchors.Erase(i, 1);
    ++removed;
  }
  return removed;
}

bool SnapObjectAnchorsToParagraphStart(CTextBlock* block) {
  bool moved = false;
  const WCHAR* text = block->chars();
  for (ObjectAnchor& anchor : block->anchors) {
    if (anchor.kind != kAnchorToParagraph) continue;
    // j is 1-based, so text[j - 2] is the character before it, and code 10 ends a paragraph. In
    // "ab", 10, "cd" an anchor at 5 steps to 4 and stops there, since text[2] is 10.
    uint16_t j = anchor.position;
    while (j > 1 && text[j - 2] != 10) --j;
    if (j != anchor.position) {
      anchor.position = j;
      moved = true;
    }
  }
  // A snapped paragraph anchor may now stand before an inline one of its paragraph.
  if (moved) {
    // The sort is stable so that anchors at the same position keep their order of insertion.
    std::stable_sort(block->anchors.begin(), block->anchors.end(),
                     [](const ObjectAnchor& a, const ObjectAnchor& b) { return a.position < b.position; });
  }
  return moved;
}

ErrorCode InsertObjectAnchor(CTextBlock* block, int position, uint16_t object_id, uint16_t kind) {
  // Passing equal positions puts the newcomer last among them: with anchors at 2, 5, 5 and 9, a
  // new one at 5 gets index 3.
  uint32_t at = 0;
  while (at < block->anchors.size() && block->anchors[at].position <= position) ++at;
  const ObjectAnchor anchor{static_cast<int16_t>(object_id), static_cast<uint16_t>(position), kind};
  return block->anchors.Insert(at, anchor) ? kOk : static_cast<ErrorCode>(QDERR_ANCHOR_ALLOC);
}

int DeleteObjectAnchors(CTextBlock* block, int first, int end) {
  // With three anchors, first 2 and end 4 pass and erase indexes 1 and 2; an end of 5 would be
  // refused. Objects and paragraph_anchor_count are not touched.
  if (first < 1 || end <= first || static_cast<uint32_t>(end - 1) > block->anchors.size()) return 0;
  block->anchors.Erase(static_cast<uint32_t>(first - 1), static_cast<uint32_t>(end - first));
  block->anchors.ShrinkToFit();
  return end - first;
}

CTextBlock* FindObjectAnchorBlock(const CEditorInstance* instance, uint16_t object_id, uint16_t* position,
                                  uint16_t* kind) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const ObjectAnchor& anchor : block->anchors) {
      // The id is stored signed, so the cast is needed to match ids above 32767.
      if (static_cast<uint16_t>(anchor.object_id) != object_id) continue;
      if (position) *position = anchor.position;
      if (kind) *kind = anchor.kind;
      return block;
    }
  }
  return nullptr;
}

int32_t GetObjectTextPosition(const CEditorInstance* instance, uint16_t object_id, uint16_t* kind) {
  int32_t before = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const ObjectAnchor& anchor : block->anchors) {
      if (static_cast<uint16_t>(anchor.object_id) != object_id) continue;
      if (kind) *kind = anchor.kind;
      return before + anchor.position;
    }
    // Adds up the lengths of the blocks passed: after a block of 100 characters, an anchor at 7
    // gives 107.
    before += block->length;
  }
  return -1;
}

uint16_t FindObjectAtAnchor(const CTextBlock* block, int position, uint16_t kind) {
  // The binary search relies on the sort order; the loop then tries each anchor sharing the
  // position until the kind fits. An id of 0 means none.
  for (auto it = FirstAnchorFrom(block->anchors, position); it != block->anchors.end() && it->position == position;
       ++it) {
    if (it->kind == kind) return static_cast<uint16_t>(it->object_id);
  }
  return 0;
}

int RemoveParagraphObjectAnchor(CEditorInstance* instance, uint16_t object_id, uint32_t flags) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (uint32_t i = 0; i < block->anchors.size(); ++i) {
      const ObjectAnchor anchor = block->anchors[i];
      if (static_cast<uint16_t>(anchor.object_id) != object_id || anchor.kind != kAnchorToParagraph) continue;
      if ((flags & 0x4) == 0) MarkObjectDeleted(anchor.object_id);
      block->anchors.Erase(i, 1);
      // The test keeps the count from dropping below zero.
      if (instance->paragraph_anchor_count > 0) --instance->paragraph_anchor_count;
      return 1;
    }
  }
  return 0;
}

int DeleteObjectsAnchoredInLastBlock(CEditorInstance* instance) {
  CTextBlock* block = instance->last_block;
  if (block == nullptr) return 0;
  int removed = 0;
  while (!block->anchors.empty()) {
    const ObjectAnchor anchor = block->anchors[block->anchors.size() - 1];
    // Works from the end of the sorted array, so the first anchor within the text stops it. With
    // length 10, an anchor at 11 goes and one at 10 stays. A character anchor also stops the loop.
    if (anchor.kind != kAnchorToParagraph || anchor.position <= block->length) break;
    MarkObjectDeleted(anchor.object_id);
    block->anchors.Erase(block->anchors.size() - 1, 1);
    if (instance->paragraph_anchor_count > 0) --instance->paragraph_anchor_count;
    ++removed;
  }
  return removed;
}

}  // namespace qd
