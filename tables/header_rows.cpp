// Where a table's repeated header rows lie, and painting them above a continued row (see
// header_rows.h).
#include "tables/header_rows.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_table.h"
#include "render/line_painter.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/row_extent.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

bool IsHeaderCell(const CellRecord& cell) {
  CellFormat format{};
  return GetCellFormat(cell.format_id, &format) && (format.row_options & kRowHeader) != 0;
}

}  // namespace

bool FindRepeatedHeaderRow(const CEditorInstance* instance, const CTextBlock* block, int32_t line,
                           int32_t* header_top, int32_t* body_top, HeaderRowExtent* extent) {
  if (line < 1 || line > block->line_count || block->cells.empty()) return false;
  const CellRecord* cells = block->cells.data();
  const int inner = FindCellAtPos(block->Line(static_cast<uint32_t>(line)).first_char, cells, block->cell_count());
  if (inner == 0) return false;
  const int outer = FindOutermostCell(cells, inner);
  // A line of a header row is not continued below a header.
  if (IsHeaderCell(cells[outer - 1])) return false;
  auto* head_block = const_cast<CTextBlock*>(block);
  int16_t head_handle = cells[outer - 1].table_handle;
  const int first = FindCellByRowColumn(&head_block, &head_handle, 1, 1);
  if (first == 0 || !IsHeaderCell(head_block->cells[static_cast<size_t>(first - 1)])) return false;
  const CellRecord& first_cell = head_block->cells[static_cast<size_t>(first - 1)];
  const int32_t head_line = LineHolding(head_block, first_cell.first - 1, head_block->line_count);
  if (head_line < 1) return false;
  const LineEntry& head = head_block->Line(static_cast<uint32_t>(head_line));
  const int32_t top = BlockTop(instance, head_block) + head.top;
  for (int row = 2;; ++row) {
    CTextBlock* row_block = head_block;
    int16_t row_handle = head_handle;
    const int cell = FindCellByRowColumn(&row_block, &row_handle, row, 1);
    if (cell == 0) return false;  // every row repeats: no body below the header
    const CellRecord& row_cell = row_block->cells[static_cast<size_t>(cell - 1)];
    if (IsHeaderCell(row_cell)) continue;
    const int32_t body_line = LineHolding(row_block, row_cell.first - 1, row_block->line_count);
    if (body_line < 1) return false;
    const LineEntry& body = row_block->Line(static_cast<uint32_t>(body_line));
    if (body.page != head.page || body.column != head.column) return false;
    const int32_t bottom = BlockTop(instance, row_block) + body.top;
    if (bottom < top) return false;
    *header_top = top;
    *body_top = bottom;
    if (extent != nullptr) {
      *extent = HeaderRowExtent{head_block, row_block, static_cast<uint16_t>(first_cell.first - 1),
                                static_cast<uint16_t>(row_cell.first - 1)};
    }
    return true;
  }
}

void PaintRepeatedHeaderRows(HWND window, HDC dc, HDC ic, CEditorInstance* instance, CTextBlock* block,
                             const LineFormatRecord& record, TextBlockAccess* access, uint32_t target) {
  const auto index = static_cast<int32_t>(record.line_index);
  int32_t header_top = 0;
  int32_t body_top = 0;
  HeaderRowExtent extent{};
  if (!FindRepeatedHeaderRow(instance, block, index, &header_top, &body_top, &extent)) return;
  // The header goes right above the line: its room is the distance from the header's top to
  // the first body row's.
  const int32_t shift = record.top - body_top;
  SectionGeometry geometry{};
  if (GetSectionGeometry(instance, block, record.line_start, 0, kGeometryHorizontal | kGeometryVertical, index,
                         record.column, &geometry) != kOk) {
    return;
  }
  const uint32_t requests = instance->layout_request_bits;
  instance->layout_request_bits |= kRequestRowContinues;
  // The header rows may lie in earlier blocks than the line: each is read through its own
  // access, down to the first body row.
  auto* at = const_cast<CTextBlock*>(extent.header_block);
  for (bool first = true; at != nullptr; first = false, at = at->next) {
    const bool own = at == block;
    const bool last = at == extent.body_block || own;
    const int32_t from = first ? LineHolding(at, extent.header_first, at->line_count) : 1;
    int32_t to = at == extent.body_block ? LineHolding(at, extent.body_first, at->line_count) - 1 : at->line_count;
    if (own) to = std::min(to, index - 1);
    TextBlockAccess locked{};
    if (!own && LockTextBlock(at, &locked, true) != kOk) break;
    TextBlockAccess* reading = own ? access : &locked;
    bool ok = true;
    for (int32_t line = std::max(from, 1); line <= to && ok; ++line) {
      LineFormatRecord header{};
      header.line_index = static_cast<uint32_t>(line);
      LoadLineState(reading, &header, at, instance, nullptr);
      if (header.column != record.column) {
        ShiftLineX(&header, GetColumnShift(instance, at, header.line_start, header.column, record.column, nullptr),
                   geometry);
      }
      header.page = record.page;
      header.page_shown = record.page_shown;
      header.column = record.column;
      header.top += shift;
      header.text_top += shift;
      header.bottom += shift;
      header.paint_bottom += shift;
      header.flags &= ~kLineRepeatedHeaderRow;
      ok = (own || GrowPositionBuffer(reading, ShownCount(header)) == kOk) &&
           MeasureLine(target == kDrawSvg ? nullptr : dc, ic, &header, instance, at, reading) == kOk;
      if (ok) PaintLineAt(window, dc, ic, header, reading, instance, at, target, &geometry);
    }
    if (!own) UnlockTextBlock(at, &locked);
    if (!ok || last) break;
  }
  instance->layout_request_bits = requests;
}

}  // namespace qd
