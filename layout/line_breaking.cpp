// Placeholder until line breaking lands: a line is the rest of its paragraph, 240 twips high.
#include "layout/line_breaking.h"

#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {

void FormatLine(HDC /*ic*/, LineFormatRecord* record, CEditorInstance* /*instance*/, CTextBlock* block,
                TextBlockAccess* access, SectionGeometry* /*geometry*/, HWND /*window*/, HDC /*dc*/,
                LayoutPass* /*pass*/) {
  int end = record->line_start;
  while (end < access->text_length && access->text[end] != 10) ++end;
  record->paragraph = FindParagraphAtPosInBlock(block, record->line_start);
  record->first_char = static_cast<uint16_t>(record->line_start);
  record->line_end = end;
  record->first_shown = record->line_start;
  record->end_of_shown = end;
  record->flags = kLineFirstOfParagraph;
  record->text_height = 240;
  record->ascent = 190;
  record->text_top = record->top;
  record->bottom = record->top + 240;
  record->paint_bottom = record->bottom;
}

int32_t MeasureEndMark(HDC /*ic*/, const CEditorInstance* /*instance*/, const CTextBlock* /*block*/,
                       const LineFormatRecord& /*record*/, const WCHAR* /*text*/) {
  return 0;
}

}  // namespace qd
