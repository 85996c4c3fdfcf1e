/*
 * Draws marks over or beside a line from its paint context, each painter returning early when its
 * marks are not wanted or its data is missing. Target and proofing marks take x from the line's
 * position map, relative to text_start, while the pagination square needs just the line record.
 * Targets are held by document position and proofing marks by block position, so each is shifted
 * to the line before the map is asked.
 */
#include "render/line_marks.h"

#include <algorithm>

#include "core/errors.h"
#include "fields/range_field_list.h"
#include "layout/line_entry.h"
#include "layout/line_position_map.h"
#include "render/draw_fills.h"
#include "render/export_markers.h"
#include "render/run_lines.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kPaginationBits = kLineKeepTogether | kLinePageBreakBefore | kLineKeepWithNext;
constexpr int kTargetKind = 3;

int32_t BlockStart(const LinePaintContext& context) { return GetBlockStartPos(context.instance, context.block); }

}  // namespace

void PaintPaginationSquare(const LinePaintContext& context) {
  const LineFormatRecord& line = *context.line;
  if (!context.screen_marks || !(context.display_bits & kShowPaginationSquare)) return;
  const bool paragraph_start = (line.flags & kLineFirstOfParagraph) && !(line.cell_flags & kCellLine);
  const bool row_start = (line.cell_flags & kCellRowFirstLine) != 0;
  if (!(paragraph_start || row_start) || !(line.flags & kPaginationBits)) return;
  const bool right_to_left = (line.flags & kLineRightToLeft) != 0;
  // The square sits outside the text on its leading side: with text_start 1000 and text_width 3000
  // it covers 955 to 1000, or 4000 to 4045 on a right-to-left line.
  const int32_t x = right_to_left ? line.text_start + line.text_width : line.text_start - kPaginationSquareSize;
  const int32_t y = context.Y(line.text_top) + line.ascent / 2;
  Draw_FillRect(context.out, context.device, 0x000000,
                RECT{x, y, x + kPaginationSquareSize, y + kPaginationSquareSize}, context.target);
}

void PaintTargetMarks(const LinePaintContext& context) {
  const RangeFieldList* list = context.instance->range_fields[kTargetKind];
  if (!list || !list->entries || !context.map) return;
  const LineFormatRecord& line = *context.line;
  const int32_t first = BlockStart(context) + line.first_shown;
  const bool beams = context.screen_marks && (context.instance->style_options & kStyleShowTargets);
  const int32_t top = context.Y(line.text_top);
  for (int i = 0; i < list->count; ++i) {
    const int32_t offset = list->entries[i].start - first;
    // An offset equal to shown is kept: it is the place just after the last shown character.
    if (offset < 0 || offset > context.shown) continue;
    const int32_t x = GetVisualCharX(context.map, context.shown, offset) + line.text_start;
    if (beams) {
      // Two caps and a stem form the I-beam: at height 300 the caps cover 10 to 25 and 275 to 290,
      // the stem 25 to 275.
      const int32_t height = line.text_height;
      Draw_FillRect(context.out, context.device, kTargetMarkColour, RECT{x - 50, top + 10, x + 50, top + 25},
                    context.target);
      Draw_FillRect(context.out, context.device, kTargetMarkColour,
                    RECT{x - 8, top + 25, x + 8, top + 25 + (height - 50)}, context.target);
      Draw_FillRect(context.out, context.device, kTargetMarkColour,
                    RECT{x - 50, top + height - 25, x + 50, top + height - 10}, context.target);
    }
    if (context.target == kDrawMetafile || context.target == kDrawSvg) {
      WriteTargetMarker(context, list->entries[i], POINT{x, context.y_offset});
    }
  }
}

void PaintProofingMarks(const LinePaintContext& context) {
  GrowableArray<ProofingMark>& marks = context.block->proofing_marks;
  if (!context.map || marks.count == 0) return;
  if (!marks.items) {
    ReportError(context.window, kErrorLockedArrayMissing);
    return;
  }
  ++marks.in_use;  // held while painting walks it
  const LineFormatRecord& line = *context.line;
  const int first = line.first_shown + 1;  // 1-based block positions of the shown characters
  const int last = line.end_of_shown;
  const int32_t y = context.Y(line.text_top) + line.ascent;
  // The loop skips marks by continue alone, so the count raised above is lowered again below; a
  // return in here would leave it raised.
  for (uint16_t i = 0; i < marks.count; ++i) {
    const ProofingMark& mark = marks[i];
    if (mark.flags & kProofingIgnored) continue;
    // With first_shown 10 and end_of_shown 20, a mark over 5 to 14 is cut to 11 to 14, map
    // positions 1 to 4; one over 25 to 30 turns into 25 to 20 and is skipped.
    const int from = std::max<int>(mark.start, first);
    const int to = std::min<int>(mark.end, last);
    if (from > to) continue;
    int32_t left = 0, right = 0;
    GetVisualSpanX(context.map, context.shown, from - line.first_shown, to - line.first_shown, &left, &right);
    DrawWavyLine(context, left + line.text_start, right + line.text_start, y, kWavyLineColour);
  }
  --marks.in_use;
}

}  // namespace qd
