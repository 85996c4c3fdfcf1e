// Where a table's repeated header rows lie (see header_rows.h).
#include "tables/header_rows.h"

#include "layout/line_entry.h"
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

}  // namespace qd
