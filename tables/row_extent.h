// How far the laid-out lines of a cell, or of its whole row, reach down the page, and which
// line ends a row: what painting and the row-position answers measure rows with.
//
// Lines and cells are 1-based; a row's extent is read from the lines as they are placed, so
// it is valid only after layout placed them.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;

// The top of the highest line and the bottom of the line placed last (document y) over the
// text of the cell, or with whole_row over every cell of its row (the row where its vertical
// merge ends); a cell ending a vertical merge is measured by its merge owner's text. column
// 0: lines of every page column; else only that column's. False when a cell's text has no
// line (then top and bottom are as far as they were measured).
bool GetRowContentExtent(const CTextBlock* block, int index, bool whole_row, int32_t column, int32_t* top,
                         int32_t* bottom);

// The 1-based line holding the 0-based offset among lines 1..limit; 0 when none.
int32_t LineHolding(const CTextBlock* block, int offset, int32_t limit);

// The line that holds the end of the row of the line's first character; the line itself when
// that comes later, or when the line is not in a table.
int32_t FindRowEndLine(const CTextBlock* block, int32_t line);

}  // namespace qd
