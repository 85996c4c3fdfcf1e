// Paragraph-anchored objects during line breaking.
#include "objects/paragraph_objects.h"

#include <algorithm>
#include <span>

#include "core/editor_instance.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_list.h"
#include "store/text_block.h"

namespace qd {

int32_t PlaceParagraphObjects(HWND /*window*/, CEditorInstance* /*instance*/, CTextBlock* block,
                              LineFormatRecord* record) {
  int32_t lowest = 0;
  // Anchor positions count from 1 and line offsets from 0: a line spanning 0 to 9 takes the
  // anchors at 1 to 10.
  const int first = record->line_start + 1;
  const int last = record->line_end + 1;
  for (const ObjectAnchor& anchor : block->anchors) {
    if (anchor.kind != kAnchorToParagraph || anchor.position < first || anchor.position > last) continue;
    // Set before the object is looked up, so a line whose anchored object is missing or not live
    // is marked as well.
    record->flags |= kLineParagraphObjects;
    ObjectListEntry* entry = Objects() ? Objects()->Find(static_cast<uint16_t>(anchor.object_id)) : nullptr;
    if (entry == nullptr || !IsLive(*entry)) continue;
    // Taken before ComputeParagraphObjectPosition writes the new place into the entry.
    const int32_t old_x = entry->x, old_y = entry->y;
    const int32_t old_bottom = old_y + ScaledHeight(*entry) + entry->distance_bottom;
    ComputeParagraphObjectPosition(block, record->paragraph, record->text_area_left, record->text_area_right,
                                   record->top + record->band_top_offset, entry);
    if (entry->x == old_x && entry->y == old_y) continue;
    // The vacated area counts as well as the new one: moving up from bottom 3000 to 2400 still
    // reports 3000.
    lowest = std::max({lowest, old_bottom, entry->y + ScaledHeight(*entry) + entry->distance_bottom});
  }
  return lowest;
}

void GetObjectClearanceForLine(HWND window, LineFormatRecord* record, CEditorInstance* instance,
                               const CTextBlock* block) {
  ObjectList* list = Objects();
  if (list == nullptr) return;
  int32_t push = 0;
  int32_t position = -1;  // the line's last document position, taken only when an object overlaps
  std::span<ObjectListEntry> all = list->entries();
  for (const uint16_t i : list->PositionedIndexes()) {
    const ObjectListEntry& e = all[i];
    if (e.owner != window || !IsLive(e) || e.mode != kObjectLinesBelow || (e.flags & kObjectParagraphAnchored) == 0) {
      continue;
    }
    const RECT extent = GetObjectExtent(e);
    if (extent.left >= record->box_right || extent.right <= record->box_left) continue;
    if (extent.top >= record->bottom || extent.bottom <= record->top) continue;
    // With a null block the position stays -1 and the anchor test below is skipped.
    if (block != nullptr && position < 0) position = GetBlockStartPos(instance, block) + record->line_end + 1;
    if (position > 0) {
      const int32_t anchored = GetObjectTextPosition(instance, e.id, nullptr);
      // An object anchored after this line must not push it down; one with a negative text
      // position is skipped too.
      if (anchored < 0 || anchored > position) continue;
    }
    // The furthest overlap wins; overlaps are not summed. A line from 1000 to 1300 with an object
    // reaching 1500 is pushed by 500, so its bottom becomes 1800 while its top stays.
    push = std::max(push, extent.bottom - record->top);
  }
  if (push <= 0) return;
  record->text_top += push;
  record->bottom += push;
  record->paint_bottom += push;
}

}  // namespace qd
