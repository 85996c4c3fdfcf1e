// Page-view placement of table rows: a row that does not fit moves whole to the next page
// column or page, or breaks inside the cell that runs over, and header rows that repeat on
// each page keep their room at the top.
//
// Lines are 1-based lines of the block; a row is the run of lines from its first line (table
// bit 0x4) to its last (0x8), as layout stored them.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LayoutPass;

// Places the row first_line..last_line on its pages, starting on the page of the line it
// was placed below. The first line that may have moved (before first_line when paragraphs
// kept with the row moved with it); first_line unchanged outside page view.
int32_t PaginateTableRows(CEditorInstance* instance, CTextBlock* block, int32_t first_line, int32_t last_line,
                          LayoutPass* pass);

// The re-placement of a stored row after lines above it moved: the alignment of its cells is
// taken off, its lines are stacked again below the row above, paginated and aligned anew.
void ReplaceStoredTableRow(CEditorInstance* instance, CTextBlock* block, int32_t first_line, int32_t last_line);

}  // namespace qd
