#include "edit/selection_highlight.h"

#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "render/draw_fills.h"
#include "store/text_block.h"

namespace qd {

bool LineIntersectsSelection(const CEditorInstance* instance, const CTextBlock* block, int from, int to,
                             bool caret_first) {
  const CaretPosition caret = instance->caret;
  // An anchor never set stands at the caret.
  const CTextBlock* anchor_block = instance->anchor.block ? instance->anchor.block : caret.block;
  const int anchor_offset = instance->anchor.block ? instance->anchor.offset : caret.offset;
  const CTextBlock* start_block = caret_first ? caret.block : anchor_block;
  const CTextBlock* end_block = caret_first ? anchor_block : caret.block;
  const int start_offset = caret_first ? caret.offset : anchor_offset;
  const int end_offset = caret_first ? anchor_offset : caret.offset;
  for (const CTextBlock* walk = start_block; walk != nullptr; walk = walk->next) {
    const int part_from = walk == start_block ? start_offset : 0;
    const int part_to = walk == end_block ? end_offset : walk->length;
    if (walk == block) return part_from < to && part_to >= from;
    if (walk == end_block) break;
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
