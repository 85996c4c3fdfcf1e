// Where a line lands in the page view: the same column, the next column, or a new page.
//
// One decision shared by the placement of a line being laid out (its format record) and the
// re-placement of a stored line (its entry). The slot's y values are document twips; the
// text before the line ended on the page and column of the line before it, which must
// already be placed.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct PageWalk;

struct PageSlot {
  int32_t top;     // document y; updated when the line moves
  int32_t height;
  int32_t page;
  int32_t page_in_section;
  int32_t column;
  uint32_t flags;  // kLineBeginsPage and kLineBeginsColumn are added here
  int16_t header_extent;
  int16_t footer_extent;
  bool column_break;  // a column break asked for beside a character 14 before the line
  bool overflowed;    // out: it moved only because it did not fit (break rules may apply)
  // out: the page, page in section and column where the text before the line ended, which the
  // line takes before a move (the break rules compare them with the lines kept with it).
  int32_t from_page;
  int32_t from_page_in_section;
  int32_t from_column;
};

constexpr int kSlotStays = 1;
constexpr int kSlotMovedSingleColumn = 3;
constexpr int kSlotMovedColumns = 4;

// Places the line (1-based line_index of the block, first character line_start) on its page:
// 1 stays, 3 moved in a single-column section, 4 moved in a section with columns. With
// must_move the line leaves its column even though it fits (a break rule chose it);
// objects_bottom (0: none) is the lowest bottom of objects anchored in the line. A walk that
// places lines in order passes its state (format/section_geometry_walk.h); the line
// before this one must then be the walk's last observed line.
int PaginateSlot(CEditorInstance* instance, const CTextBlock* block, int32_t line_index, int line_start,
                 bool must_move, int32_t objects_bottom, PageSlot* slot, PageWalk* walk = nullptr);

// Whether the stored line line_index, begun at document y top, lands where it lies: same top,
// page and column. A line that opens a page or column is placed from top to tell; one that
// opens neither lands only at top itself. Outside page view: its top is top.
bool StoredLineLandsAt(CEditorInstance* instance, const CTextBlock* block, int32_t line_index, int32_t top);

// True for the document's first line, which always begins page 1.
bool IsDocumentFirstLine(const CTextBlock* block, int line_start);

}  // namespace qd
