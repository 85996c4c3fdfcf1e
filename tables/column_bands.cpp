// The continuation of a cell in later page columns: a cell whose text ends in an earlier
// column (or on an earlier page) than its row still takes the row's height in the columns
// the row runs on in, so its background and side lines are painted there, down to the row's
// end, where it closes with its bottom line.
#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_table.h"
#include "layout/layout_pass.h"
#include "layout/pages.h"
#include "layout/twips_mapping.h"
#include "render/control_background.h"
#include "render/draw_fills.h"
#include "render/line_paint_context.h"
#include "render/line_painter.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/row_extent.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

// The line of the row placed last: highest page, then column, then lowest bottom.
int32_t RowLastPlacedLine(const CTextBlock* block, int32_t line) {
  const int32_t first = FindRowFirstLine(block, line);
  const int32_t last = std::max(line, FindRowEndLine(block, line));
  return FindLastPlacedLine(block, first, last, 0, 1);
}

// The text band of a page column: its text top (the section's top on the page when lower)
// and bottom; false when the page has no line to read it from.
// offset is a character of the row past its start: the section's first character always
// answers column 1.
bool ColumnBand(const CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord& record, int offset,
                int page, int column, SectionGeometry* g) {
  int32_t line = 0;
  const CTextBlock* at = page == record.page ? block : FindPageFirstLine(instance, page, &line);
  if (page == record.page) line = static_cast<int32_t>(record.line_index);
  if (at != block) offset = line >= 1 ? at->Line(static_cast<uint32_t>(line)).first_char : 0;
  if (at == nullptr || line < 1) return false;
  if (GetSectionGeometry(instance, at, offset, 0, kGeometryHorizontal | kGeometryVertical, line, column, g) != kOk) {
    return false;
  }
  if (page == record.page && g->columns_top > g->text_top) g->text_top = g->columns_top;
  return true;
}

// The band first takes the control's background, so that what lay there before (another
// line's remains on the screen) does not show through a cell without a background.
void FillBand(HDC dc, const CEditorInstance* instance, uint32_t target, int32_t left, int32_t right, int32_t top,
              int32_t bottom) {
  if (instance->background_color == kNoColour || right <= left) return;
  const RECT rect{left, top - instance->scroll_y, right, bottom - instance->scroll_y};
  const COLORREF colour = ControlBackgroundColour(instance);
  if (target == kDrawSvg) {
    Draw_FillRect(OutputContext(reinterpret_cast<HSVGDOC>(dc)), instance->output_device, colour, rect, target);
    return;
  }
  MappingState saved{};
  SaveMapping(dc, &saved);
  if (target == kDrawScreen) (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  Draw_FillRect(dc, instance->output_device, colour, rect, target);
  RestoreMapping(dc, saved);
}

}  // namespace

void PaintTableLine(HWND window, HDC dc, HDC ic, CEditorInstance* instance, CTextBlock* block,
                    const LineFormatRecord& record, TextBlockAccess* access, uint32_t target) {
  const auto index = static_cast<int32_t>(record.line_index);
  if ((instance->view_mode & kViewPage) == 0 || index < 1 || index > block->line_count) return;
  const int32_t last_index = RowLastPlacedLine(block, index);
  if (last_index < 1) return;
  const LineEntry& last = block->Line(static_cast<uint32_t>(last_index));
  if (last.page < record.page || (last.page == record.page && last.column <= record.column)) return;
  const int32_t block_top = BlockTop(instance, block);
  SectionGeometry own{};
  if (!ColumnBand(instance, block, record, last.first_char, record.page, record.column, &own)) return;
  for (int page = record.page; page <= last.page; ++page) {
    const int first_column = page == record.page ? record.column + 1 : 1;
    SectionGeometry g{};
    if (!ColumnBand(instance, block, record, last.first_char, page, 1, &g)) continue;
    const int columns = page == last.page ? last.column : std::max<int>(g.columns, 1);
    for (int column = first_column; column <= columns; ++column) {
      SectionGeometry band{};
      if (!ColumnBand(instance, block, record, last.first_char, page, column, &band)) continue;
      const bool closing = page == last.page && column == last.column;
      LineFormatRecord piece = record;
      piece.page = static_cast<int16_t>(page);
      piece.column = static_cast<int16_t>(column);
      const int32_t top = band.text_top;
      const int32_t bottom = closing ? block_top + last.top + last.height : band.text_bottom;
      if (bottom <= top) continue;
      const int32_t distance = band.column_left - own.column_left;
      ShiftLineX(&piece, distance, band);
      piece.top = piece.text_top = top;
      piece.bottom = piece.paint_bottom = bottom;
      FillBand(dc, instance, target, piece.box_left, piece.box_right, top, bottom);
      // Only the cell's frame and background: no text, no marks, no top line; the bottom
      // line on the last band.
      piece.first_shown = piece.end_of_shown = piece.line_end = piece.line_start;
      piece.flags &= kLineOnColumnPage;
      piece.cell_flags &= ~kCellBegins;
      if (!closing) piece.cell_flags &= ~kCellEnds;
      PaintLineAt(window, dc, ic, piece, access, instance, block, target, &band);
    }
  }
}

}  // namespace qd
