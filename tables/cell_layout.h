// What line breaking reads of the table cell a line lies in, and the marks table layout
// puts on such a line.
//
// Least form until table layout lands: no position lies in a cell, so lines are laid out in
// their column and get no cell flags.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;

// The innermost cell at a position; x values relative to the column's text left.
struct CellLayoutInfo {
  int32_t x, width;
  int32_t text_x, text_width;
  int32_t text_left, text_right;  // the cell's text box
  uint32_t flags;                 // 1 keep the column's left edge, 2 its right edge
};

constexpr uint32_t kCellKeepColumnLeft = 0x1;
constexpr uint32_t kCellKeepColumnRight = 0x2;

// 0 when the position lies in no cell.
int GetCellLayoutInfo(const CTextBlock* block, int position, CellLayoutInfo* info);
// Sets the line's cell flags from the cell and clamps the line to it.
void MarkTableLine(uint32_t cell_flag, LineFormatRecord* record, TextBlockAccess* access, const CellLayoutInfo* cell,
                   CTextBlock* block, CEditorInstance* instance, SectionGeometry* geometry);

}  // namespace qd
