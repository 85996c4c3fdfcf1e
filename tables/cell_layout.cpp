/*
 * Computes where the text of the innermost table cell at an offset may go, and how far that cell
 * may spread towards the edges of the cells around it. GetCellLayoutInfo finds the cell, derives
 * its row and column from its place in the array, follows its merges, then lets
 * GetNestedEdgeExtension climb the parents while GetNestedEdgeFlags compares two neighbouring
 * levels. The rows of the outermost cell go through GetRowGroupEnd. Cell indexes are 1-based with
 * 0 for none, hence the index - 1 at array accesses.
 */
#include "tables/cell_layout.h"

#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

struct Place {
  TableInfo info;
  int row, column;
};

// False when the part's record cannot be read or has no columns. GetCellRowColumn takes the column
// before the row, the reverse of the order in Place.
bool PlaceOf(const CellRecord* cells, int index, Place* place) {
  place->info = TableInfo{};
  return GetCellRowColumn(cells, index, &place->info, &place->column, &place->row);
}

int MergeEndColumnOf(const CellRecord* cells, int index, const Place& p, int count) {
  return IsMergedBeyond(cells, index, p.info.columns, count, 1)
             ? MergeEndColumn(cells, index, p.column, p.info.columns, count)
             : p.column;
}

// The cell columns - column places on (the row's last), or the handle's last cell.
int RowLast(const CellRecord* cells, int index, const Place& p, int count) {
  // With 4 columns and a cell in column 2 this goes 2 cells on. From column 4 it goes 0 on and
  // gives the cell itself.
  const int last = NextCellOfTable(cells, index, p.info.columns - p.column, count);
  return last != 0 ? last : LastCellOfTableInRange(cells, index, count);
}

int RowFirst(const CellRecord* cells, int index, const Place& p) {
  const int first = PrevCellOfTable(cells, index, p.column - 1);
  return first != 0 ? first : index;
}

}  // namespace

// The low four bits concern outer within its own table, the high four inner within its part. Mind
// the order: for outer, top is 0x8 and bottom 0x4; for inner, top is 0x40 and bottom 0x80.
uint32_t GetNestedEdgeFlags(const CTextBlock* block, const CellRecord* cells, int outer, int inner) {
  const int count = block->cell_count();
  Place o{};
  Place i{};
  if (!PlaceOf(cells, outer, &o) || !PlaceOf(cells, inner, &i)) return 0;
  uint32_t bits = 0;
  const int16_t outer_handle = cells[outer - 1].table_handle;
  if (o.column == 1) bits |= 0x1;
  if (MergeEndColumnOf(cells, outer, o, count) == o.info.columns) bits |= 0x2;
  // A table may consist of several parts, so row 1 is the table's top just when no part comes
  // before this one.
  if (o.row == 1 && PrevPartOfTable(block, outer_handle) == 0) bits |= 0x8;
  if (MergeEndRow(cells, outer, o.row, o.info.rows, o.info.columns, count) == o.info.rows &&
      NextPartOfTable(block, outer_handle) == 0) {
    bits |= 0x4;
  }
  if (i.column == 1) bits |= 0x10;
  const int inner_end_column = MergeEndColumnOf(cells, inner, i, count);
  if (inner_end_column == i.info.columns) bits |= 0x20;
  // The row's first cell is compared, not inner itself: a cell in column 3 starts later in the
  // text even if the nested table opens the outer cell.
  if (i.row == 1 && cells[RowFirst(cells, inner, i) - 1].first == cells[outer - 1].first) bits |= 0x40;
  const int end_row = MergeEndRow(cells, inner, i.row, i.info.rows, i.info.columns, count);
  if (end_row == i.info.rows) {
    // The steps lead to the lower right cell of the merged area. In 3 columns, a cell at row 1,
    // column 1 merged through row 2, column 2 gives 1 * 3 + 2 - 1 = 4 steps, from ordinal 1 to 5.
    const int at = NextCellOfTable(cells, inner, (end_row - i.row) * i.info.columns + inner_end_column - i.column, count);
    if (at != 0 && cells[at - 1].last == cells[outer - 1].last) bits |= 0x80;
  }
  return bits;
}

uint32_t GetNestedEdgeExtension(const CTextBlock* block, const CellRecord* cells, int index, uint32_t edges,
                                int32_t rectangle[4]) {
  rectangle[0] = rectangle[1] = rectangle[2] = rectangle[3] = 0;
  int cell = index;
  for (int parent = FindParentCell(cells, cell); edges != 0 && parent != 0; parent = FindParentCell(cells, cell)) {
    const uint32_t bits = GetNestedEdgeFlags(block, cells, parent, cell);
    const CellRecord& c = cells[cell - 1];
    const CellRecord& p = cells[parent - 1];
    CellFormat format{};
    (void)GetCellFormat(p.format_id, &format);
    // The additions come before the masks below: a cell may reach its parent's edge even where the
    // parent stops short of its own table's edge. The differences add up over the levels: with x
    // values 130, 100 and 80 they are 30 and 20, together 50.
    if ((edges & 1) != 0 && (bits & 0x10) != 0) rectangle[0] += c.x - p.x;
    if ((edges & 2) != 0 && (bits & 0x20) != 0) rectangle[1] += (p.x + p.width) - (c.x + c.width);
    if ((edges & 4) != 0 && (bits & 0x40) != 0) rectangle[2] += format.borders[kTop] + format.margins[kTop];
    if ((edges & 8) != 0 && (bits & 0x80) != 0) rectangle[3] += format.margins[kBottom] + format.borders[kBottom];
    // An edge stays open for the next level if inner and outer both touch it. The masks pair one
    // bit of each, so top is 0x48 and bottom 0x84.
    if ((bits & 0x11) != 0x11) edges &= ~1u;
    if ((bits & 0x22) != 0x22) edges &= ~2u;
    if ((bits & 0x48) != 0x48) edges &= ~4u;
    if ((bits & 0x84) != 0x84) edges &= ~8u;
    cell = parent;
  }
  return edges;
}

int GetRowGroupEnd(const CellRecord* cells, int last_cell, int row, int rows, int columns, int count) {
  int end = cells[last_cell - 1].last;
  int at = last_cell;  // the last cell of the current row
  while (row < rows) {
    int lowest = 0;
    for (int k = 1; k <= columns; ++k) {
      // Because at ends its row, the k-th cell after it is column k of the next row.
      const int below = NextCellOfTable(cells, at, k, count);
      if (below == 0) break;
      if ((cells[below - 1].merge_flags & kCoveredFromAbove) == 0) continue;
      const int m = MergeEndRow(cells, below, row + 1, rows, columns, count);
      if (lowest == 0 || m < lowest) lowest = m;
    }
    if (lowest == 0) break;
    if (lowest >= rows) {
      // Whole rows are stepped from last cell to last cell: from row 2 to row 4 of 3 columns it is
      // 6 cells.
      at = NextCellOfTable(cells, at, (rows - row) * columns, count);
      if (at == 0) break;
      end = cells[at - 1].last;
      row = rows;
      break;
    }
    const int target = lowest + 1;
    const int next = NextCellOfTable(cells, at, (target - row) * columns, count);
    if (next == 0) break;
    at = next;
    end = cells[at - 1].last;
    row = target;
  }
  if (row < rows) return end - 1;
  // The 1-based last position equals the 0-based offset of the character behind it, so this finds
  // a cell that follows directly.
  const int after = FindCellAtPos(end, cells, count);
  if (after == 0) return end;
  const int outer = FindOutermostCell(cells, after);
  Place p{};
  if (!PlaceOf(cells, outer, &p)) return end;
  return cells[RowLast(cells, outer, p, count) - 1].last - 1;
}

// When the part or format cannot be read, the index is still returned but info stays zeroed, so a
// nonzero result alone does not mean that info is filled.
int GetCellLayoutInfo(const CTextBlock* block, int offset, CellLayoutInfo* info, ErrorCode* error) {
  *info = CellLayoutInfo{};
  if (error != nullptr) *error = kOk;
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  const int index = FindCellAtPos(offset, cells, count);
  if (index == 0) return 0;
  const CellRecord& cell = cells[index - 1];
  Place p{};
  CellFormat format{};
  if (!PlaceOf(cells, index, &p) || !GetCellFormat(cell.format_id, &format)) {
    if (error != nullptr) *error = kCellDataMissing;
    return index;
  }
  info->first = cell.first;
  info->last = cell.last;
  info->table = cell.table_handle;
  info->row = p.row;
  info->column = p.column;
  info->rows = p.info.rows;
  info->columns = p.info.columns;
  info->merge_end_row = MergeEndRow(cells, index, p.row, p.info.rows, p.info.columns, count);
  info->merge_end_column = MergeEndColumnOf(cells, index, p, count);
  info->x = info->own_x = cell.x;
  info->width = info->own_width = cell.width;
  info->text_x = cell.x + format.borders[kLeft] + format.margins[kLeft];
  info->text_width = cell.width - HorizontalFrame(format);
  info->top_frame = format.borders[kTop] + format.margins[kTop];
  info->bottom_frame = format.borders[kBottom] + format.margins[kBottom];
  info->minimum_height = format.minimum_height;
  info->alignment_set = format.vertical_alignment != 0 ? 1 : 0;
  info->minimum_height_set = format.minimum_height != 0 ? 1 : 0;
  // The parents supply just the two flags; minimum_height and the alignment itself are not
  // inherited here.
  for (int at = FindParentCell(cells, index); at != 0 && (info->alignment_set == 0 || info->minimum_height_set == 0);
       at = FindParentCell(cells, at)) {
    CellFormat outer{};
    if (!GetCellFormat(cells[at - 1].format_id, &outer)) break;
    if (info->alignment_set == 0 && outer.vertical_alignment != 0) info->alignment_set = 1;
    if (info->minimum_height_set == 0 && outer.minimum_height != 0) info->minimum_height_set = 1;
  }
  uint32_t edges = 0;
  if (p.column == 1) edges |= 1;
  if (info->merge_end_column == p.info.columns) edges |= 2;
  if (p.row == 1) edges |= 4;
  if (info->merge_end_row == p.info.rows) edges |= 8;
  if (edges != 0) {
    int32_t extension[4];
    const uint32_t reached = GetNestedEdgeExtension(block, cells, index, edges, extension);
    // x moves left by the left addition, so the width must grow by both. With x 130, width 100 and
    // additions 30 and 20, the result is x 100 and width 150. text_x, text_width and the own
    // values keep the cell's unextended place.
    info->x -= extension[0];
    info->width += extension[0] + extension[1];
    info->top_frame += extension[2];
    info->bottom_frame += extension[3];
    // This works because edge bits 1 and 2 have the same values as the two flags.
    info->edge_flags = reached & (kCellKeepColumnLeft | kCellKeepColumnRight);
  }
  info->row_start = cells[RowFirst(cells, index, p) - 1].first;
  info->row_end = cells[RowLast(cells, index, p, count) - 1].last;
  const int outer = FindOutermostCell(cells, index);
  Place op{};
  if (PlaceOf(cells, outer, &op)) {
    info->outer_row_start = cells[RowFirst(cells, outer, op) - 1].first;
    const int outer_last = RowLast(cells, outer, op, count);
    info->outer_row_end = cells[outer_last - 1].last;
    info->row_group_end = GetRowGroupEnd(cells, outer_last, op.row, op.info.rows, op.info.columns, count);
  }
  info->keep_row_together = (format.row_options & kRowKeepTogether) != 0 ? 1 : 0;
  info->header_row = (format.row_options & kRowHeader) != 0 ? 1 : 0;
  info->number_cell = cell.value_type == kValueNumber ? 1 : 0;
  return index;
}

}  // namespace qd
