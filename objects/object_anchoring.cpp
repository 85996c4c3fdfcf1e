// Anchoring objects as characters and to paragraphs.
#include "objects/object_anchoring.h"

#include <algorithm>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "edit/selection_ends.h"
#include "edit/typing.h"
#include "format/paragraph_format.h"
#include "layout/object_windows.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_list.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/insert_delete.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

namespace {

// Gives an object its place in the text by updating its list entry, then inserting an anchor,
// preceded by an object character when it stands as a character. An object to be drawn with the
// mouse stops after the entry update: it is marked pending, its window is moved out of view and no
// anchor is made yet. Paragraph objects get their coordinates from the line where their paragraph
// starts, either from given offsets or alignment or by deriving offsets from the present place.
// The caret can afterwards be set to an object through its anchor.
constexpr uint32_t kEditUser = 0x8000000;
constexpr uint32_t kBehaviourRedrawPending = 0x400;
constexpr uint32_t kStyleNoDisplay = 0x80;

void ShowIfHidden(const CEditorInstance* instance, HWND window, uint32_t flags) {
  // Flag bit 0x4000 keeps a hidden window hidden.
  if (window == nullptr || IsWindowVisible(window) || (flags & 0x4000)) return;
  if (instance->behaviour_options & kBehaviourHostedDisplay) return;
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                   ((instance->style_options & kStyleNoDisplay) ? SWP_NOREDRAW : 0));
}

void HideOutOfView(HWND window) {
  RECT r{};
  if (window == nullptr || !GetWindowRect(window, &r)) return;
  // Moves the window by its own size past the parent's top-left corner: a 200 by 50 window goes to
  // -200, -50. It stays shown and is not redrawn.
  SetWindowPos(window, nullptr, -(r.right - r.left), -(r.bottom - r.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// The 0-based offset where the paragraph holding the offset begins.
int ParagraphStartOffset(const CTextBlock* block, int offset) {
  // Stops right after the nearest code 10 before the offset, or at 0 when the block has none
  // there.
  const WCHAR* text = block->chars();
  while (offset > 0 && text[offset - 1] != 10) --offset;
  return offset;
}

CTextBlock* BlockOfPosition(CEditorInstance* instance, int32_t position, uint16_t* offset) {
  // A negative position stands for the caret.
  if (position < 0) {
    *offset = instance->caret.offset;
    return instance->caret.block;
  }
  return FindBlockAtPos(instance, position, offset);
}

}  // namespace

void ComputeParagraphObjectPosition(const CTextBlock* block, uint16_t paragraph, int32_t column_left,
                                    int32_t column_right, int32_t line_top, ObjectRecord* record) {
  // c is the column's left edge and e the object's left edge before its left distance is added.
  const int32_t c = column_left;
  int32_t e = c + record->x_offset;
  if (record->flags & kObjectAlignMask) {
    ParagraphFormat format{};
    const bool known = paragraph >= 1 && paragraph <= block->paragraph_count() &&
                       GetParagraphFormat(static_cast<uint16_t>(block->Paragraph(paragraph).format_id), &format);
    if (!known) {
      // Without a readable paragraph format an aligned object falls back to the column's left
      // edge.
      e = c;
    } else if (record->flags & kObjectAlignLeft) {
      e = c + format.left_indent;
    } else {
      const int32_t r = column_right - format.right_indent;
      if (record->flags & kObjectAlignRight) {
        e = r - ScaledWidth(*record);
      } else {
        // Centres between the indents. With a column from 1000 to 9000, indents of 500 and a width
        // of 2000, r is 8500 and e is (8500 + 500 + 1000 - 2000) / 2 = 4000, midway between 1500
        // and 8500. The maximum keeps a wide object from starting left of the column.
        e = std::max(c, (r + format.left_indent + c - ScaledWidth(*record)) / 2);
      }
    }
  }
  // An alignment is stored back as an offset, without the left distance, which is added only to x.
  record->x_offset = e - c;
  record->x = e + record->distance_left;
  record->y = record->y_offset + record->distance_top + line_top;
}

ErrorCode AnchorObjectAsCharacter(HWND owner, CEditorInstance* instance, uint16_t id, int32_t position,
                                  uint32_t flags) {
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr) return QDERR_OBJECT_NOT_FOUND;
  entry->x = entry->y = entry->x_offset = entry->y_offset = 0;
  entry->mode = kObjectAsCharacter;
  NoteObjectPlacementChanged();
  entry->flags &= ~(kObjectAlignMask | kObjectParagraphAnchored);
  const HWND window = entry->window;
  // Nothing goes into the text yet; kOk here means the object waits for its rectangle.
  if (flags & kObjectDrawWithMouse) {
    entry->state |= kObjectPending;
    if (flags & kObjectAnnounce) entry->state |= kObjectHiddenKept;
    HideOutOfView(window);
    instance->behaviour_options |= kBehaviourObjectPlacementPending;
    return kOk;
  }
  static const WCHAR kObjectCharacter[] = {1, 0};
  CTextBlock* block = nullptr;
  int at = 0;
  if (position < 0) {
    const uint32_t result = InsertTypedText(owner, kObjectCharacter, instance, kEditUser);
    // The low word must be 2 for success; otherwise a nonzero high word carries the error.
    if ((result & 0xFFFF) != 2) return (result >> 16) != 0 ? static_cast<ErrorCode>(result >> 16) : QDERR_INSERT_FAILED;
    block = instance->caret.block;
    at = instance->caret.offset;  // 1-based position of the character just typed
  } else {
    uint16_t offset = 0;
    block = FindBlockAtPos(instance, position, &offset);
    if (block == nullptr) return QDERR_BAD_POSITION;
    const ErrorCode rc = InsertDeleteText(instance, block, offset, 1, kObjectCharacter, true, kEditUser);
    if (rc != kOk) return rc;
    // The character was inserted at the 0-based offset, so its 1-based position is one more.
    at = offset + 1;
  }
  // Character and anchor must exist as a pair, so the character is taken out again if the anchor
  // cannot be stored.
  if (InsertObjectAnchor(block, at, id, kAnchorAsCharacter) != kOk) {
    (void)InsertDeleteText(instance, block, at, -1, nullptr, true, 0x4);
    return QDERR_ANCHOR_ALLOC;
  }
  ShowIfHidden(instance, window, flags);
  instance->behaviour_options |= kBehaviourRedrawPending;
  return kOk;
}

ErrorCode AnchorObjectToParagraph(HWND /*owner*/, CEditorInstance* instance, uint16_t id, int32_t position,
                                  int16_t mode, int32_t x_offset, int32_t y_offset, uint32_t flags, int placement) {
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr) return QDERR_OBJECT_NOT_FOUND;
  entry->mode = mode;
  NoteObjectPlacementChanged();
  // An alignment determines x by itself, so a given x offset is dropped. A negative y offset
  // becomes 0 on the next line.
  entry->x_offset = (flags & kObjectAlignMask) ? 0 : x_offset;
  entry->y_offset = std::max(0, y_offset);
  entry->flags = (entry->flags & ~kObjectAlignMask) | (flags & kObjectAlignMask) | kObjectParagraphAnchored;
  const HWND window = entry->window;
  if (flags & kObjectDrawWithMouse) {
    entry->state |= kObjectPending;
    if (flags & kObjectAnnounce) entry->state |= kObjectHiddenKept;
    HideOutOfView(window);
    instance->behaviour_options |= kBehaviourObjectPlacementPending;
    return kOk;
  }
  uint16_t offset = 0;
  CTextBlock* block = BlockOfPosition(instance, position, &offset);
  if (block == nullptr) return QDERR_BAD_POSITION;
  const int start = ParagraphStartOffset(block, offset);
  if (placement == kPlaceLater) {
    HideOutOfView(window);
    // Keeps the entry's coordinates outside the visible area, like the window, until the object is
    // placed.
    SetEntryPlace(entry, -ScaledWidth(*entry), -ScaledHeight(*entry));
  } else if (placement == kPlaceKeepPosition) {
    // The offsets follow from where the object stands, within the column.
    const int32_t line = FindLineAtPosInBlock(block, start);
    if (line >= 1 && line <= block->line_count) {
      const LineEntry& l = block->Line(static_cast<uint32_t>(line));
      const int32_t right = l.text_area_right - ScaledWidth(*entry);
      // Holds the object inside the column before measuring: with a column from 1000 to 9000 and a
      // width of 3000, an x of 7000 becomes 6000, an offset of 5000 less the left distance. The
      // inner maximum is needed because std::clamp requires its upper bound not to be below the
      // lower one, as it would be for an object wider than the column.
      entry->x_offset = std::clamp(entry->x, l.text_area_left, std::max(l.text_area_left, right)) - l.text_area_left -
                        entry->distance_left;
      // The reverse of the y rule in ComputeParagraphObjectPosition. An object above its anchor
      // line gets 0.
      entry->y_offset =
          std::max(0, entry->y - (BlockTop(instance, block) + l.top + l.band_top_offset) - entry->distance_top);
      // The offset now fixes the place, so an alignment must not override it.
      entry->flags &= ~kObjectAlignMask;
    }
  } else {
    const int32_t line = FindLineAtPosInBlock(block, start);
    if (line >= 1 && line <= block->line_count) {
      const LineEntry& l = block->Line(static_cast<uint32_t>(line));
      // The line's band offset is part of the line top passed in; the derived-offset branch above
      // subtracts the same sum.
      ComputeParagraphObjectPosition(block, l.paragraph, l.text_area_left, l.text_area_right,
                                     BlockTop(instance, block) + l.top + l.band_top_offset, entry);
    }
  }
  const ErrorCode rc = InsertObjectAnchor(block, start + 1, id, kAnchorToParagraph);
  if (rc != kOk) return rc;
  // Counted only once the anchor is in the block, so a failed insertion leaves the count right.
  ++instance->paragraph_anchor_count;
  ShowIfHidden(instance, window, flags);
  return kOk;
}

int PlaceCaretAtObject(HWND owner, CEditorInstance* instance, uint16_t id) {
  ObjectRecord record{};
  if (GetObjectEntry(id, &record) == 0 || !IsLive(record) || record.owner != owner) return 0;
  uint16_t position = 0;
  uint16_t kind = 0;
  CTextBlock* block = FindObjectAnchorBlock(instance, id, &position, &kind);
  if (block == nullptr) return 0;
  // A 1-based position used as an offset lies behind its character, and one less lies before it:
  // position 5 gives offset 5 for a character object and 4 for a paragraph anchor.
  const uint16_t offset = kind == kAnchorAsCharacter ? position : static_cast<uint16_t>(position - 1);
  instance->caret.block = block;
  instance->caret.offset = offset;
  instance->caret.line = 0;
  instance->caret.cell = 0;
  // Both ends at the same offset leave an empty selection.
  instance->anchor.block = block;
  instance->anchor.offset = offset;
  instance->anchor.cell = 0;
  return 1;
}

}  // namespace qd
