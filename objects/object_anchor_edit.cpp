// Anchors after edits: removal of anchors in deleted text and the paragraph snap.
#include "objects/object_anchor_edit.h"

#include "core/editor_instance.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

void MarkObjectDeleted(int16_t /*object_id*/) {}

int UpdateObjectAnchorsAfterEdit(CEditorInstance* instance, CTextBlock* block, int from, int to,
                                 int paragraphs_removed, uint32_t edit_flags) {
  int removed = 0;
  for (uint32_t i = 0; i < block->anchors.size();) {
    const ObjectAnchor anchor = block->anchors[i];
    const bool inside = anchor.position > from && anchor.position <= to;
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
    block->anchors.Erase(i, 1);
    ++removed;
  }
  return removed;
}

bool SnapObjectAnchorsToParagraphStart(CTextBlock* block) {
  bool moved = false;
  for (ObjectAnchor& anchor : block->anchors) {
    if (anchor.kind != kAnchorToParagraph) continue;
    const uint16_t p = FindParagraphAtPos(block->paragraphs.data(), anchor.position - 1, block->paragraph_count());
    const uint16_t start = block->Paragraph(p).start;
    if (anchor.position != start) {
      anchor.position = start;
      moved = true;
    }
  }
  return moved;
}

}  // namespace qd
