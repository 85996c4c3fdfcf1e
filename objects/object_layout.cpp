// Object placement that layout calls: character objects on their line's baseline, paragraph
// objects moved with their paragraph, and the extents objects give the document.
#include "objects/object_layout.h"

#include <algorithm>
#include <span>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "layout/object_windows.h"
#include "objects/object_anchor.h"
#include "objects/object_list.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {

namespace {

// An anchor carries its object id signed while the list looks it up unsigned, hence the cast. Null
// covers a missing list, an unknown id and an entry that is no longer live, so callers simply skip
// such anchors.
ObjectListEntry* LiveEntry(int16_t id) {
  ObjectListEntry* e = Objects() ? Objects()->Find(static_cast<uint16_t>(id)) : nullptr;
  return e != nullptr && IsLive(*e) ? e : nullptr;
}

}  // namespace

int32_t MoveParagraphObjects(const CEditorInstance* instance, CTextBlock* block, int first, int last, int32_t left,
                             int32_t top) {
  int32_t lowest = 0;
  for (const ObjectAnchor& anchor : block->anchors) {
    if (anchor.kind != kAnchorToParagraph || anchor.position < first || anchor.position > last) continue;
    ObjectListEntry* e = LiveEntry(anchor.object_id);
    if (e == nullptr) continue;
    // With left 100, distance_left 20 and x_offset 300, x becomes 420. The vertical sum starts
    // from the block's top, so the entry holds a document position.
    SetEntryPlace(e, e->distance_left + e->x_offset + left, BlockTop(instance, block) + e->y_offset + e->distance_top + top);
    // Read after the move, and still in document terms; GetMaxObjectBottom takes the block top off
    // again. A bottom above 0 is reported as 0.
    lowest = std::max(lowest, e->y + ScaledHeight(*e) + e->distance_bottom);
  }
  return lowest;
}

// Rebuilds each place from the offsets PlaceInlineObjectWindows stored, so a line that moved needs
// no new measuring of its text.
void PlaceInlineObjectWindowsOfLine(const CEditorInstance* instance, CTextBlock* block, int32_t line) {
  if (line < 1 || line > block->line_count) return;
  const LineEntry& l = block->Line(static_cast<uint32_t>(line));
  if ((l.flags & kLineHoldsObjects) == 0) return;
  // Anchors count from 1, first_char from 0. A line starting at 10 whose successor starts at 25
  // owns positions 11 to 25. The last line reads the entry after it, which must therefore exist.
  const int first = l.first_char + 1;
  const int end = block->Line(static_cast<uint32_t>(line) + 1).first_char;
  // Called for every line a page walk places: only this line's anchors are visited.
  for (auto it = FirstAnchorFrom(block->anchors, first); it != block->anchors.end() && it->position <= end; ++it) {
    const ObjectAnchor& anchor = *it;
    if (anchor.kind != kAnchorAsCharacter) continue;
    ObjectListEntry* e = LiveEntry(anchor.object_id);
    if (e == nullptr) continue;
    SetEntryPlace(e, l.box_left + e->x_offset, l.top + BlockTop(instance, block) + e->y_offset);
  }
}

void PlaceInlineObjectWindows(HWND window, HDC dc, LineFormatRecord* record, CEditorInstance* instance,
                              CTextBlock* block, TextBlockAccess* access) {
  if (access == nullptr || access->text == nullptr || block->anchors.empty()) return;
  const int n = ShownCount(*record);
  // A first position of -1 marks a map that can't be used; the object then falls back to the start
  // of the text.
  const bool valid_map = access->positions != nullptr && access->positions[0] != -1 && n >= 0;
  const int32_t base = record->text_top + record->ascent;
  for (int c = record->first_shown; c < record->end_of_shown; ++c) {
    if (access->text[c] != 1) continue;
    ObjectListEntry* e = nullptr;
    for (auto it = FirstAnchorFrom(block->anchors, c + 1); it != block->anchors.end() && it->position == c + 1; ++it) {
      // If several character anchors share the position, the last one decides, even when its
      // object is not live.
      if (it->kind == kAnchorAsCharacter) e = LiveEntry(it->object_id);
    }
    if (e == nullptr) continue;
    const int32_t x = record->text_start + (valid_map ? GetVisualCharX(access->positions, n, c - record->first_shown) : 0);
    // The object's bottom rests on the baseline: text top 100, ascent 200 and height 240 give y
    // 60.
    const int32_t y = base - ScaledHeight(*e);
    // Must be compared before SetEntryPlace overwrites the old place; an unmoved window is left
    // alone.
    const bool moved = e->x != x || e->y != y;
    SetEntryPlace(e, x, y);
    // Kept relative to the line for PlaceInlineObjectWindowsOfLine, which adds the line's later
    // position.
    e->x_offset = x - record->box_left;
    e->y_offset = y - record->top;
    if (!moved || e->window == nullptr || window == nullptr) continue;
    if (dc != nullptr) {
      MoveObjectWindow(instance, dc, e->window, x, y);
    } else {
      WindowDc own(window);
      MoveObjectWindow(instance, own.get(), e->window, x, y);
    }
  }
}

int32_t GetMaxObjectBottom(const CEditorInstance* instance, const CTextBlock* block, int first, int last) {
  int32_t lowest = 0;
  for (const ObjectAnchor& anchor : block->anchors) {
    if (anchor.kind != kAnchorToParagraph || anchor.position < first || anchor.position > last) continue;
    const ObjectListEntry* e = LiveEntry(anchor.object_id);
    if (e == nullptr) continue;
    // Relative to the block's top, unlike the result of MoveParagraphObjects.
    lowest = std::max(lowest, e->y + ScaledHeight(*e) + e->distance_bottom - BlockTop(instance, block));
  }
  return lowest;
}

int IsYInsidePositionedObject(HWND window, const CEditorInstance* /*instance*/, int32_t y) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  std::span<ObjectListEntry> all = list->entries();
  for (const uint16_t i : list->PositionedIndexes()) {
    const ObjectListEntry& e = all[i];
    if (e.owner != window || !IsLive(e) || !IsParagraphAnchored(e)) continue;
    const RECT extent = GetObjectExtent(e);
    // The bottom edge is outside: an extent of 100 to 200 holds 100 and 199, but not 200.
    if (y >= extent.top && y < extent.bottom) return 1;
  }
  return 0;
}

}  // namespace qd
