// The selection's share of one laid-out line: the document points of the selection ends
// that lie in it, and the highlight of its selected part.
//
// The highlight is drawn inverted (drawing it again removes it) or, with behaviour bit
// 0x10000, translucent. On the screen the painter's DC maps x in twips and y in pixels, so
// the vertical edges are converted here; every difference is taken in 64 bits.
#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "edit/selection_highlight.h"
#include "layout/caret.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "render/drawing_layer.h"
#include "store/text_block.h"
#include "tables/cell_array.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourTranslucentHighlight = 0x10000;
constexpr uint32_t kStyleCellTextSelection = 0x400;
constexpr uint32_t kLineNoEndMark = kLineHyphenated | kLineOptionalHyphen;
constexpr int32_t kPixelLimit = 2147483646;

bool PositionsValid(const TextBlockAccess* access) {
  return access != nullptr && access->positions != nullptr && access->positions[0] != -1;
}

bool IsRightToLeftLine(const LineFormatRecord& record, const TextBlockAccess* access, int n) {
  if (PositionsValid(access) && n >= 0) return (CharFlags(access->positions, n)[n] & 0x2) != 0;
  return (record.flags & kLineRightToLeft) != 0;
}

bool EndInLine(const CTextBlock* end_block, int offset, const CTextBlock* block, const LineFormatRecord& record,
               const TextBlockAccess& access) {
  return end_block == block && LineHoldsOffset(record, access, offset);
}

// Stores the point of a selection end that lies in this line (x only when the line was
// measured for this walk).
template <typename Position>
void RefreshEndPoint(Position* end, const CTextBlock* block, const LineFormatRecord& record,
                     const TextBlockAccess& access, int n, bool valid_map) {
  if (!EndInLine(end->block, end->offset, block, record, access)) return;
  Position copy = *end;
  if (valid_map) {
    const int32_t x = GetVisualCharX(access.positions, n, end->offset - record.first_shown);
    copy.x = SaturateToInt32(int64_t{record.text_start} + x);
  }
  copy.y = record.top;
  *end = copy;
}

bool LineMeetsPaintBand(const LineFormatRecord& record, const LayoutPass& pass) {
  return record.top <= pass.paint_bottom && record.paint_bottom >= pass.paint_top;
}

int32_t NextLineStart(const LineFormatRecord& record, const TextBlockAccess& access) {
  const int end = record.line_end;
  if (end >= access.text_length) return end;
  const WCHAR c = access.text[end];
  const bool ends_at_break = c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31 || c == 32;
  return ends_at_break ? end + 1 : end;
}

int32_t ViewY(const CEditorInstance* instance, HDC dc, int64_t y, uint32_t target) {
  if (target != kDrawScreen) return SaturateToInt32(y - instance->scroll_y);
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int64_t pixels = int64_t{TwipsToPixels(SaturateToInt32(y), dpi, instance->zoom)} -
                         TwipsToPixels(instance->scroll_y, dpi, instance->zoom);
  return pixels > kPixelLimit ? INT32_MAX : SaturateToInt32(pixels);
}

// The line's whole highlight box: text start to text end with the end mark at the text's
// end side, over the text band.
RECT LineBox(HDC dc, const LineFormatRecord& record, const CEditorInstance* instance, bool right_to_left,
             uint32_t target) {
  int64_t left = record.text_start;
  int64_t right = int64_t{record.text_start} + record.text_width;
  if ((record.flags & kLineNoEndMark) == 0) {
    if (right_to_left) {
      left -= record.end_mark_width;
    } else {
      right += record.end_mark_width;
    }
  }
  const int32_t top = ViewY(instance, dc, int64_t{record.top} + record.band_top_offset, target);
  const int32_t bottom = ViewY(instance, dc, int64_t{record.bottom} - record.band_bottom_gap, target);
  return RECT{SaturateToInt32(left), top, SaturateToInt32(right), bottom};
}

// A selection of text inside the caret's cell keeps its own spans in that cell's lines.
bool SelectionInsideLineCell(const CEditorInstance* instance, const CTextBlock* block,
                             const LineFormatRecord& record) {
  if ((instance->style_options & kStyleCellTextSelection) == 0) return false;
  if (instance->caret.block != block || (instance->anchor.block != nullptr && instance->anchor.block != block)) {
    return false;
  }
  const int anchor_offset = instance->anchor.block ? instance->anchor.offset : instance->caret.offset;
  const int cell = FindOutermostCellAt(block, instance->caret.offset + 1);
  return cell != 0 && cell == FindOutermostCellAt(block, anchor_offset + 1) &&
         cell == FindOutermostCellAt(block, record.line_start + 1);
}

void PaintSpan(HDC dc, const CEditorInstance* instance, const RECT& span, uint32_t target) {
  if ((instance->behaviour_options & kBehaviourTranslucentHighlight) != 0) {
    DrawSelectionHighlightRect(dc, instance->output_device, span, target);
  } else {
    (void)Draw_InvertRect(dc, instance->output_device, span, target);
  }
}

}  // namespace

int32_t HighlightLineRange(HDC dc, LineFormatRecord* record, TextBlockAccess* access, CEditorInstance* instance,
                           CTextBlock* block, bool paint, LayoutPass* pass, uint32_t target) {
  const int n = ShownCount(*record);
  const bool valid_map = PositionsValid(access) && n >= 0;
  if (access == nullptr || access->text == nullptr) return record->top;
  RefreshEndPoint(&instance->caret, block, *record, *access, n, valid_map);
  RefreshEndPoint(&instance->anchor, block, *record, *access, n, valid_map);
  if (!paint || !LineMeetsPaintBand(*record, *pass)) return record->top;

  const bool caret_first = pass->caret_before_anchor != 0;
  if (!LineIntersectsSelection(instance, block, record->line_start, NextLineStart(*record, *access), caret_first)) {
    return record->top;
  }
  const SelectionEnds ends = OrderSelectionEnds(instance, caret_first);
  const int start_offset = ends.start_offset;
  const int end_offset = ends.end_offset;
  const bool start_here = EndInLine(ends.start_block, start_offset, block, *record, *access);
  const bool end_here = EndInLine(ends.end_block, end_offset, block, *record, *access);

  const RECT box = LineBox(dc, *record, instance, IsRightToLeftLine(*record, access, n), target);
  std::vector<RECT> spans;
  if ((!start_here && !end_here) || !valid_map) {
    spans.push_back(box);
  } else {
    const int from = start_here ? std::clamp(start_offset - record->first_shown, 0, n) : 0;
    const int to = end_here ? std::clamp(end_offset - record->first_shown, 0, n) : n + 1;
    spans = GetRangeSpans(access->positions, n, from, to, box);
  }
  const bool any_width = std::any_of(spans.begin(), spans.end(), [](const RECT& r) { return r.right > r.left; });
  if ((record->cell_flags & kCellLine) != 0 && any_width && !SelectionInsideLineCell(instance, block, *record)) {
    spans.assign(1, RECT{record->cell_text_left, box.top, record->cell_text_right, box.bottom});
  }
  for (RECT span : spans) {
    span.right = std::min<LONG>(span.right, record->box_right);
    if (span.right <= span.left || span.bottom <= span.top) continue;
    PaintSpan(dc, instance, span, target);
  }
  return record->top;
}

}  // namespace qd
