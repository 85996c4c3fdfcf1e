/*
 * Paints translucent bands over one painted line for the range fields that touch it.
 * PaintLineRangeFields goes through five of the document's lists in a fixed order and hands each
 * to PaintRangeFieldHighlights, which filters the entries by display flags, caret and user and
 * picks colour and alpha. HighlightEntry then turns an entry's document positions into x ranges in
 * the line, and Highlight does the blending. The vertical band depends on the list's kind alone,
 * so it is computed once per list and line.
 */
#include "render/range_field_highlights.h"

#include <algorithm>

#include "core/active_edit_window.h"
#include "core/errors.h"
#include "core/user_names.h"
#include "fields/edit_permissions.h"
#include "fields/field_services.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "layout/line_entry.h"
#include "layout/line_position_map.h"
#include "render/draw_fills.h"
#include "render/pixel_step.h"
#include "render/text_segment.h"
#include "store/text_block.h"

namespace qd {
namespace {

// These numbers serve both as indexes into the instance's range_fields and as the kind stored in a
// list, so the two must agree.
constexpr int kMarkedRanges = 0;
constexpr int kEditableRegions = 1;
constexpr int kTableOfContents = 4;
constexpr int kComments = 5;
constexpr int kFootnotes = 6;
constexpr uint16_t kDisplayMarkerOnly = 0x4;
constexpr uint16_t kDisplayModeMask = 0x3;
constexpr uint16_t kDisplayAtCaretOnly = 0x1;

// The kind sits in the upper 16 bits: 0x00050002 is kind 5.
int ListKind(const RangeFieldList& list) { return static_cast<int>(list.kind_and_behaviour >> 16); }

int32_t CaretDocumentPosition(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  return block ? GetBlockStartPos(instance, block) + instance->caret.offset : 0;
}

struct Band {
  int32_t top, bottom;
};

// Footnotes cover just the text's height, other kinds the whole line. Both edges are snapped as
// distances from the line's top and then added to y_offset.
Band VerticalBand(const LinePaintContext& context, int kind) {
  const LineFormatRecord& line = *context.line;
  int32_t top = line.top, bottom = line.bottom;
  if (kind == kFootnotes) {
    top = line.text_top;
    bottom = line.text_top + line.text_height;
  }
  const HDC dc = context.MetricsDc();
  return Band{context.y_offset + SnapHeightToPixels(dc, context.instance, line.top, top),
              context.y_offset + SnapHeightToPixels(dc, context.instance, line.top, bottom)};
}

void Highlight(const LinePaintContext& context, int32_t left, int32_t right, Band band, COLORREF colour,
               uint8_t alpha) {
  if (right <= left || band.bottom <= band.top) return;
  (void)Draw_AlphaRect(context.out, context.device, RECT{left, band.top, right, band.bottom}, colour, alpha,
                       context.target);
}

// The entry's characters in the line and, when it runs on past the line, the end-mark area.
void HighlightEntry(const LinePaintContext& context, const RangeFieldEntry& entry, Band band, COLORREF colour,
                    uint8_t alpha) {
  const LineFormatRecord& line = *context.line;
  const int32_t line_start = GetBlockStartPos(context.instance, context.block) + line.first_shown;
  // Line and entry ranges are half-open: line_end is the first position after the characters
  // shown.
  const int32_t line_end = line_start + context.shown;
  // A table line whose whole cell lies in the entry is highlighted over the cell's width.
  if (IsCellInRange(context.instance, context.block, line.first_shown, entry.start, entry.end)) {
    Highlight(context, line.cell_text_left, line.cell_text_right, band, colour, alpha);
    return;
  }
  const int32_t from = std::max(entry.start, line_start);
  const int32_t to = std::min(entry.end, line_end);
  if (from < to && context.map) {
    int32_t left = 0, right = 0;
    // The map counts characters from 1 with both ends included. For a line starting at 100 and an
    // entry from 103 to 107 the span is characters 4 to 7.
    GetVisualSpanX(context.map, context.shown, from - line_start + 1, to - line_start, &left, &right);
    Highlight(context, left + line.text_start, right + line.text_start, band, colour, alpha);
  }
  // An entry that starts exactly at line_end and runs on still gets the end-mark area, although
  // none of its characters were highlighted above.
  if (entry.end > line_end && entry.start <= line_end && !(line.flags & kLineHyphenated)) {
    const bool optional_hyphen = (line.flags & kLineOptionalHyphen) != 0;
    int32_t x = 0;
    if (line.flags & kLineRightToLeft) {
      x = optional_hyphen ? line.text_start : line.text_start - line.end_mark_width;
    } else {
      // The mark follows the text, except that an optional hyphen already counts in the text's
      // width. With text from 0 to 5000 and a mark of 200, x is 5000, or 4800 with the hyphen.
      // Right-to-left lines mirror this at the left edge.
      x = line.text_start + line.text_width - (optional_hyphen ? line.end_mark_width : 0);
    }
    Highlight(context, x, x + line.end_mark_width, band, colour, alpha);
  }
}

}  // namespace

void PaintRangeFieldHighlights(const LinePaintContext& context, RangeFieldList* list, bool restrict_to_users,
                               COLORREF override_colour) {
  if (!list || list->count == 0) return;
  if (!list->entries) {
    ReportError(context.window, kErrorLockedArrayMissing);
    return;
  }
  const int kind = ListKind(*list);
  const Band band = VerticalBand(context, kind);
  const uint8_t default_alpha = kind == kComments ? kCommentAlpha : kRangeFieldAlpha;
  // -1 means not looked up yet, 0 means no entry at the caret, and other values are the entry's
  // index plus one, hence the comparison with i + 1 below.
  int at_caret = -1;  // computed once, for lists shown only at the caret
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& entry = list->entries[i];
    const uint16_t display = GetRangeFieldDisplayFlags(*list, entry);
    if (display == kDisplayMarkerOnly || (entry.flags & (kRangeFieldHidden | kRangeFieldReply))) continue;
    if ((display & kDisplayModeMask) == kDisplayAtCaretOnly) {
      if (at_caret < 0) {
        at_caret = IsActiveEditWindow(context.window, context.instance) != 0
                       ? FindRangeFieldAtPosSkippingReplies(*list, CaretDocumentPosition(context.instance))
                       : 0;
      }
      if (at_caret != i + 1) continue;
    }
    // A region of someone else is not shown to a user who may edit only their own.
    if (restrict_to_users && entry.name != nullptr && *entry.name != 0 &&
        !IsListedUserName(context.instance, entry.name)) {
      continue;
    }
    // Reset for every entry, because GetRangeFieldColor receives its address and one entry's alpha
    // must not carry over to the next.
    uint8_t alpha = default_alpha;
    COLORREF colour = override_colour;
    if (colour == kNoHighlight) {
      const bool own_comment = kind == kComments && IsCurrentUserName(context.instance, entry.name);
      colour = own_comment ? kOwnCommentColour
                           : GetRangeFieldColor(entry, &alpha, DefaultRangeFieldColor(kind), default_alpha);
      // Called for the alpha alone; the returned colour is dropped so that the user's own comments
      // keep their fixed colour.
      if (own_comment) (void)GetRangeFieldColor(entry, &alpha, kOwnCommentColour, default_alpha);
    }
    HighlightEntry(context, entry, band, colour, alpha);
  }
}

void PaintLineRangeFields(const LinePaintContext& context) {
  CEditorInstance* instance = context.instance;
  const bool document_editable = IsRangeEditable(instance, -1, -1) != 0;
  // Later lists are blended over earlier ones, so this order decides which highlight lies on top.
  for (int kind : {kMarkedRanges, kTableOfContents, kComments, kEditableRegions, kFootnotes}) {
    // The user restriction applies to editable regions alone, and just while the document as a
    // whole is not editable.
    const bool restrict = kind == kEditableRegions && !document_editable;
    PaintRangeFieldHighlights(context, instance->range_fields[kind], restrict, kNoHighlight);
  }
}

}  // namespace qd
