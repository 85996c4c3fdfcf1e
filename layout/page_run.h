// Re-placing a run of plain stored lines on the page of the line before them, in a page walk.
//
// Most lines of a ripple after an edit stay on the page of the line before them: no table,
// no objects, no page or column break, no section start, the same column, and their bottom
// above the page's text bottom. Such a line only takes the bottom of the line before as its
// top and that line's page; the page frame is the same for the whole run. The run gives
// exactly what AssignLinePageInWalk gives line by line and stops at the first line that
// needs the full placement (debug builds compare every line of the run with it).
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct PageWalk;

// Places lines first_line, first_line + 1, ... (first_line >= 2; the line before it must be
// the walk's last observed line) while each stays on the page of the line before; the count
// placed, 0 when first_line itself needs the full placement.
int32_t KeepLinesOnPageInWalk(CEditorInstance* instance, CTextBlock* block, int32_t first_line, PageWalk* walk);

}  // namespace qd
