// The exclusions of a line's band and the lines that must clear positioned objects.
//
// Objects come from the positioned-object table in list order; deleted and pending objects
// take part in nothing.
#include "layout/text_flow.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/paragraph_format.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/positioned_objects.h"
#include "qdwin/kernel.h"
#include "store/paragraph_entry.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {

namespace {

// The cheap tests first: most objects of a document are not beside a given line.
bool FlowsBeside(const PositionedObject& object, HWND owner, int32_t top, int32_t bottom) {
  if (object.owner != owner || object.mode != kObjectTextFlows || !IsLiveObject(object)) return false;
  const RECT extent = GetObjectExtent(object);
  // Both comparisons are strict, so an object that only touches the line is not beside it: a line
  // at 1000..1300 meets an object at 1299..2000 but not one at 1300..2000.
  return extent.top < bottom && extent.bottom > top;
}

// Whether an object fixed on the page is anchored after the line (the line's last position).
bool AnchoredAfter(const CEditorInstance* instance, const PositionedObject& object, int32_t position) {
  // A negative position switches the test off; CollectTextFlowRects passes -1 when the line has no
  // block or no candidate carries the flag.
  if ((object.flags & kObjectParagraphAnchored) == 0 || position < 0) return false;
  return GetObjectTextPosition(instance, object.id) > position;
}

// Keeps the array sorted by left edge: the new rectangle goes after every one whose left
// edge is not greater.
void InsertByLeftEdge(RECT* rects, int count, const RECT& r) {
  // One insertion step: entries with a greater left edge shift one place to the right, so the
  // array must have room for count + 1 rectangles.
  int at = count;
  while (at > 0 && rects[at - 1].left > r.left) {
    rects[at] = rects[at - 1];
    --at;
  }
  rects[at] = r;
}

bool IsRightToLeftParagraph(const CTextBlock* block, uint16_t paragraph) {
  // Paragraph numbers are 1-based. With 0, a number past the end, or a format that cannot be read,
  // the line counts as left to right and its rectangles are not mirrored.
  if (paragraph == 0 || paragraph > block->paragraph_count()) return false;
  ParagraphFormat format;
  if (!GetParagraphFormat(static_cast<uint16_t>(block->Paragraph(paragraph).format_id), &format)) return false;
  return (format.flags & kParagraphRightToLeft) != 0;
}

void MirrorWithinTextArea(RECT* rects, int count, int32_t area_left, int32_t area_right) {
  for (int i = 0; i < count; ++i) {
    // The width is taken first because left is overwritten before right is computed. In a text
    // area 0..9000 a rectangle 1000..3000 has width 2000 and becomes 6000..8000.
    const int32_t width = rects[i].right - rects[i].left;
    rects[i].left = area_left + area_right - rects[i].right;
    rects[i].right = rects[i].left + width;
  }
  // Mirroring reverses the order; equal edges keep the order they were collected in.
  std::stable_sort(rects, rects + count, [](const RECT& a, const RECT& b) { return a.left < b.left; });
}

bool IsDocumentsFirstLine(const CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord& record) {
  return block != nullptr && block == instance->first_block && record.line_start == 0;
}

int16_t GrowExtent(int16_t extent, int32_t by) {
  // The sum is formed in 32 bits and then saturated: 32000 + 1000 gives 32767 instead of wrapping
  // to a negative extent.
  return static_cast<int16_t>(std::clamp<int32_t>(extent + by, INT16_MIN, INT16_MAX));
}

void MoveLineDown(CEditorInstance* instance, const CTextBlock* block, LineFormatRecord* record, int32_t d) {
  // Decided before the record changes. The document's first line keeps its top and so grows
  // taller, while any other line moves as a whole.
  const bool first_line = IsDocumentsFirstLine(instance, block, *record);
  record->text_top += d;
  record->bottom += d;
  record->paint_bottom += d;
  if (!first_line) record->top += d;
  // In page view the distance is also added to the header extent of a line that begins a page, and
  // the flag records that the push happened.
  if ((instance->view_mode & kViewPage) && !first_line && (record->flags & kLineBeginsPage)) {
    record->header_extent = GrowExtent(record->header_extent, d);
    record->flags |= kLinePushedBelowObject;
  }
}

}  // namespace

void FreeTextFlowRects(TextBlockAccess* access) {
  // Pointer and count are reset together, so a repeated call does nothing and
  // PushLineBelowFlowRects sees a null array.
  if (access->flow_rects) GlobalFree(access->flow_rects);
  access->flow_rects = nullptr;
  access->flow_rect_count = 0;
}

uint16_t CollectTextFlowRects(HWND window, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record,
                              TextBlockAccess* access) {
  // The old array goes first, so each early return below leaves the access empty instead of
  // holding another line's rectangles.
  FreeTextFlowRects(access);
  const HWND owner = ObjectOwnerOf(window);
  const int32_t top = record->top, bottom = record->bottom;
  int candidates = 0;
  bool fixed_on_page = false;
  // The first pass only sizes the array. Its count is an upper bound, because the anchor test can
  // still drop objects in the second pass.
  for (const PositionedObject& object : PositionedOnly()) {
    if (!FlowsBeside(object, owner, top, bottom)) continue;
    ++candidates;
    fixed_on_page = fixed_on_page || (object.flags & kObjectParagraphAnchored) != 0;
  }
  if (candidates == 0) return 0;
  // The access stores the count in 16 bits. The second pass stops at this same number, so it
  // cannot write past the allocation.
  candidates = std::min(candidates, 0xFFFF);
  auto* rects = static_cast<RECT*>(GlobalAlloc(GMEM_FIXED, sizeof(RECT) * static_cast<size_t>(candidates)));
  if (rects == nullptr) return 0;
  // The anchor test needs the line's document position only for objects fixed on the page.
  const int32_t position = fixed_on_page && block ? GetBlockStartPos(instance, block) + record->line_end + 1 : -1;
  int count = 0;
  for (const PositionedObject& object : PositionedOnly()) {
    if (count == candidates) break;
    if (!FlowsBeside(object, owner, top, bottom) || AnchoredAfter(instance, object, position)) continue;
    RECT extent = GetObjectExtent(object);
    // Only the vertical edges become relative to the line's top: with the top at 5000, an object
    // at 4800..5600 is stored as -200..600. Left and right stay as they were.
    extent.top -= top;
    extent.bottom -= top;
    InsertByLeftEdge(rects, count++, extent);
  }
  // Each candidate was anchored after the line; the access keeps its null array.
  if (count == 0) {
    GlobalFree(rects);
    return 0;
  }
  if (block && IsRightToLeftParagraph(block, record->paragraph)) {
    MirrorWithinTextArea(rects, count, record->text_area_left, record->text_area_right);
  }
  // Ownership passes to the access here; FreeTextFlowRects releases the array.
  access->flow_rects = rects;
  access->flow_rect_count = static_cast<uint16_t>(count);
  return access->flow_rect_count;
}

void PushLineBelowFlowRects(const TextBlockAccess* access, LineFormatRecord* record) {
  const auto* rects = static_cast<const RECT*>(access->flow_rects);
  if (rects == nullptr) return;
  int32_t lowest = 0;
  for (int i = 0; i < access->flow_rect_count; ++i) lowest = std::max<int32_t>(lowest, rects[i].bottom);
  // The rectangles' bottoms are relative to the line's top, and so is this distance: a lowest
  // bottom of 900 with a band offset of 240 moves the text by 660. Because the top stays, the
  // collected rectangles remain valid afterwards.
  const int32_t d = lowest - record->band_top_offset;
  if (d <= 0) return;
  record->text_top += d;
  record->bottom += d;
  record->paint_bottom += d;
}

int32_t GetPositionedObjectsBottom(HWND window, const CEditorInstance* /*instance*/) {
  const HWND owner = ObjectOwnerOf(window);
  // Starting at 0 means the result is never negative, even when an object ends above the
  // document's origin.
  int32_t lowest = 0;
  for (const PositionedObject& object : PositionedOnly()) {
    if (object.owner != owner || object.mode == kObjectAsCharacter || (object.flags & kObjectParagraphAnchored)) continue;
    lowest = std::max(lowest, GetObjectExtent(object).bottom);
  }
  return lowest;
}

int32_t PushLineBelowObjects(HWND window, CEditorInstance* instance, const CTextBlock* block,
                             LineFormatRecord* record) {
  const HWND owner = ObjectOwnerOf(window);
  // The move is measured on the text top, since MoveLineDown shifts it for each line, while the
  // top of the document's first line stays put.
  const int32_t text_top_before = record->text_top;
  for (const PositionedObject& object : PositionedOnly()) {
    if (object.owner != owner || object.mode != kObjectLinesBelow || (object.flags & kObjectParagraphAnchored) ||
        !IsLiveObject(object)) {
      continue;
    }
    const RECT extent = GetObjectExtent(object);
    const bool vertical = extent.top < record->bottom && extent.bottom > record->top;
    const bool horizontal = extent.left < record->box_right && extent.right > record->box_left;
    if (!vertical || !horizontal) continue;
    // Puts the line's top exactly on the object's bottom: a top of 2500 and an object at
    // 1000..3000 give d = 500. The strict overlap test then no longer matches that object. Later
    // objects in the list are tested against the moved line.
    const int32_t d = extent.bottom - record->top;
    if (d > 0) MoveLineDown(instance, block, record, d);
  }
  return record->text_top - text_top_before;
}

bool PushLineBelowObjects(HWND window, CEditorInstance* instance, LineFormatRecord* record) {
  // A null block makes IsDocumentsFirstLine false, so the top moves along with the text.
  return PushLineBelowObjects(window, instance, nullptr, record) != 0;
}

}  // namespace qd
