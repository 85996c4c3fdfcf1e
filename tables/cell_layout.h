// What line breaking reads of the table cell a line lies in, and the marks table layout
// puts on such a line.
//
// GetCellLayoutInfo gives, for the innermost cell at a position, where its text may go: its
// row and column with the extent of merges, its row's positions in the text, its geometry
// with frames and margins taken off (x values relative to the text area of the document),
// and its alignment and row options. MarkTableLine (row_layout.cpp) gives a line its table bits
// and places a cell's first line below the row above.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CellRecord;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;

// Positions are 1-based block positions, kept in 32 bits so that a block of 65535
// characters fits.
struct CellLayoutInfo {
  int32_t first, last;
  int32_t table;
  int32_t row_group_end;
  int32_t row, merge_end_row;
  int32_t column, merge_end_column;
  int32_t rows, columns;
  int32_t row_start, row_end;
  int32_t x, width;
  int32_t text_x, text_width;
  int32_t own_x, own_width;
  int32_t top_frame, bottom_frame;
  uint32_t edge_flags;  // kCellKeepColumnLeft, kCellKeepColumnRight
  int32_t minimum_height;
  int32_t alignment_set;
  int32_t outer_row_start, outer_row_end;
  int32_t minimum_height_set;
  int32_t keep_row_together;
  int32_t header_row;
  int32_t number_cell;
};

// The cell's edge reaches the outermost table's left (right) edge through all levels.
constexpr uint32_t kCellKeepColumnLeft = 0x1;
constexpr uint32_t kCellKeepColumnRight = 0x2;

constexpr ErrorCode kCellDataMissing = 0x3C42;  // QDERR_CELL_DATA_MISSING

// The cell's 1-based index, 0 when the 0-based offset lies in no cell; *error (may be null)
// 0 or kCellDataMissing when the cell's part or format cannot be read.
int GetCellLayoutInfo(const CTextBlock* block, int offset, CellLayoutInfo* info, ErrorCode* error = nullptr);
// Bits about an enclosing cell outer and a cell inner nested in it (see the source).
uint32_t GetNestedEdgeFlags(const CTextBlock* block, const CellRecord* cells, int outer, int inner);
// Extends the cell to the edges of its enclosing cells; the edges (1 left, 2 right, 4 top,
// 8 bottom) that reached the top level. rectangle: left, right, top, bottom additions.
uint32_t GetNestedEdgeExtension(const CTextBlock* block, const CellRecord* cells, int index, uint32_t edges,
                                int32_t rectangle[4]);
// The end of the rows that vertical merges hold together with the row of last_cell.
int GetRowGroupEnd(const CellRecord* cells, int last_cell, int row, int rows, int columns, int count);
// Sets the line's cell flags from the cell and clamps the line to it.
void MarkTableLine(uint32_t cell_flag, LineFormatRecord* record, TextBlockAccess* access, const CellLayoutInfo* cell,
                   CTextBlock* block, CEditorInstance* instance, SectionGeometry* geometry);

}  // namespace qd
