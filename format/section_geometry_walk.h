// The section geometry asked for by a walk that places lines in document order.
//
// Such a walk knows the first line of the page it is on and the section format it last
// read, so placing a line needs neither a walk back over its page nor a format lookup. What
// stays true: a page hint that names a line names the nearest line at or before the walk's
// last observed line that begins a page, and every line from it to the last observed one
// carries its page. ObservePlacedLine keeps that true as long as the walk observes every
// line it passes, in order, after placing it. The remembered format is the table's format of
// that id (formats do not change within a pass).
#pragma once

#include <cstdint>

#include "format/section_format.h"
#include "format/section_geometry.h"

namespace qd {

struct CTextBlock;

struct PageWalk {
  const CTextBlock* page_block;  // null: not known; the next query walks back and fills it in
  int32_t page_line;
  bool format_known;
  int16_t format_id;
  SectionFormat format;
};

// The vertical part of a line's own geometry (its first character, its column) that page
// placement reads.
struct PageFrame {
  int32_t page_number, page_in_section, column;
  int32_t text_top, text_bottom, page_bottom, next_page_top;
};

// The section facts of a position that page placement reads (the vertical line as with
// GetSectionGeometry; columns_top only in a section of several columns).
struct SectionFacts {
  uint8_t section_start;
  uint8_t new_page;
  uint16_t columns;
  int32_t columns_top;
};

// GetSectionGeometry(block, line's first character, vertical, line_index, line's column)
// cut to the page frame; the line (1-based) must be the walk's last observed line. Fails
// where that query fails.
[[nodiscard]] ErrorCode GetPageFrameInWalk(const CEditorInstance* instance, const CTextBlock* block,
                                           int32_t line_index, PageWalk* walk, PageFrame* out);

// GetSectionGeometry(block, offset, vertical, line_index, column 0) cut to the section facts.
[[nodiscard]] ErrorCode GetSectionFactsInWalk(const CEditorInstance* instance, const CTextBlock* block, int offset,
                                              int32_t line_index, PageWalk* walk, SectionFacts* out);

// Both cut from a full geometry, for placements outside a walk.
PageFrame PageFrameOf(const SectionGeometry& geometry);
SectionFacts SectionFactsOf(const SectionGeometry& geometry);

// The walk has placed (or passed) the block's line: a line that begins a page becomes the
// hint; one on another page than the hint's clears it.
void ObservePlacedLine(PageWalk* walk, const CTextBlock* block, int32_t line);
// Forgets the page hint (lines before the last observed one were placed again).
void ForgetPageStart(PageWalk* walk);

// Debug builds check each answer above against the full geometry, which walks back over the
// page's lines. A walk that leaves lines of a page unplaced behind it (it never reads them:
// its hint names the page's first line) turns those checks off while it runs.
class PageWalkLeavingLines {
 public:
  PageWalkLeavingLines();
  ~PageWalkLeavingLines();
  PageWalkLeavingLines(const PageWalkLeavingLines&) = delete;
  PageWalkLeavingLines& operator=(const PageWalkLeavingLines&) = delete;
};
bool PageWalkLeavesLines();

}  // namespace qd
