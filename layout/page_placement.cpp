// Page placement of the line being laid out: the record takes the page, page in section and
// column of the slot it lands in, and its top, text top, bottom and paint bottom move by the
// same distance so the line keeps its shape.
#include "layout/page_placement.h"

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/page_flow.h"
#include "store/text_block.h"

namespace qd {
namespace {

void MoveRecordTo(LineFormatRecord* record, int32_t top) {
  const int32_t distance = top - record->top;
  record->top += distance;
  record->text_top += distance;
  record->bottom += distance;
  record->paint_bottom += distance;
}

}  // namespace

int PlaceFormattedLineOnPage(CEditorInstance* instance, LineFormatRecord* record, const CTextBlock* block,
                             int /*line_end*/, int32_t objects_bottom, bool column_break,
                             const SectionGeometry* /*geometry*/) {
  PageSlot slot{};
  slot.top = record->top;
  slot.height = record->bottom - record->top;
  slot.page = record->page;
  slot.page_in_section = record->page_shown;
  slot.column = record->column;
  slot.flags = record->flags;
  slot.column_break = column_break;

  const int result = PaginateSlot(instance, block, static_cast<int32_t>(record->line_index), record->line_start,
                                  false, objects_bottom, &slot);
  record->page = static_cast<int16_t>(slot.page);
  record->page_shown = static_cast<int16_t>(slot.page_in_section);
  record->column = static_cast<int16_t>(slot.column);
  record->flags = slot.flags;
  record->header_extent = slot.header_extent;
  record->footer_extent = slot.footer_extent;
  MoveRecordTo(record, slot.top);
  return result;
}

bool PlaceFormattedLineOnPage(HWND /*window*/, HDC /*dc*/, CEditorInstance* instance, CTextBlock* block,
                              LineFormatRecord* record, TextBlockAccess* /*access*/, SectionGeometry* geometry,
                              LayoutPass* /*pass*/) {
  return PlaceFormattedLineOnPage(instance, record, block, record->line_end, 0, false, geometry) != kSlotStays;
}

}  // namespace qd
