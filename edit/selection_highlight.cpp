#include "edit/selection_highlight.h"

#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "render/draw_fills.h"
#include "store/text_block.h"

namespace qd {

SelectionEnds OrderSelectionEnds(const CEditorInstance* instance, bool caret_first) {
  const CaretPosition caret = instance->caret;
  const CTextBlock* anchor_block = instance->anchor.block ? instance->anchor.block : caret.block;
  const int anchor_offset = instance->anchor.block ? instance->anchor.offset : caret.offset;
  if (caret_first) return SelectionEnds{caret.block, caret.offset, anchor_block, anchor_offset};
  return SelectionEnds{anchor_block, anchor_offset, caret.block, caret.offset};
}

bool LineIntersectsSelection(const CEditorInstance* instance, const CTextBlock* block, int from, int to,
                             bool caret_first) {
  const SelectionEnds ends = OrderSelectionEnds(instance, caret_first);
  for (const CTextBlock* walk = ends.start_block; walk != nullptr; walk = walk->next) {
    const int part_from = walk == ends.start_block ? ends.start_offset : 0;
    const int part_to = walk == ends.end_block ? ends.end_offset : walk->length;
    if (walk == block) return part_from < to && part_to >= from;
    if (walk == ends.end_block) break;
  }
  return false;
}

void DrawSelectionHighlightRect(OutputContext context, const OutputDevice* device, const RECT& rect,
                                uint32_t target) {
  (void)Draw_AlphaRect(context, device, rect, kSelectionHighlightColour, kSelectionHighlightAlpha, target);
}

int GetLineSelectionExtent(const LineFormatRecord* record, CEditorInstance* instance, const CTextBlock* /*block*/,
                           const int32_t* positions, const WCHAR* /*text*/, POINT* point) {
  const int n = ShownCount(*record);
  int index = instance->caret.offset - record->first_shown;
  if (index < 0) index = 0;
  if (index > n) index = n;
  const int32_t x = positions && n >= 0 ? GetVisualCharX(positions, n, index) : 0;
  *point = POINT{record->text_start + x, record->top};
  return 1;
}

}  // namespace qd
