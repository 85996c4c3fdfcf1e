#include "layout/page_run.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "fields/footnote_area.h"
#include "format/section_geometry_walk.h"
#include "layout/layout_bits.h"
#include "layout/line_entry.h"
#include "layout/page_reassignment.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kNeedsFullPlacement = kLineParagraphObjects | kLineHoldsObjects | kLinePageBreakBefore;
constexpr uint32_t kPlacementFlags = kLineBeginsPage | kLineBeginsColumn | kLineRepeatedHeaderRow;
constexpr WCHAR kPageBreakChar = 12;
constexpr WCHAR kColumnBreakChar = 14;

// What placing a line that stays on its page changes in its entry.
struct Placement {
  int32_t top;
  uint16_t page;
  int16_t page_in_section;
  uint32_t flags;
};

// What every line of a run reads, taken once: the block's facts, the section's range, the
// frame's text bottom, and the line before's bottom, page and column (a run line keeps the
// page and column of the line before, and its bottom is the next one's top).
struct RunCursor {
  const WCHAR* chars;
  uint16_t length;
  uint32_t section_first;  // InsideSection: first_char + 1 in (section_first, section_last]
  uint32_t section_last;
  int64_t bottom_limit;    // the frame's text bottom less the block's top
  int32_t bottom;          // of the line before
  uint16_t page;
  int16_t page_in_section;
  uint16_t column;

  RunCursor(const CEditorInstance* instance, const CTextBlock* block, int32_t first_line, const SectionEntry& section,
            const PageFrame& frame)
      : chars(block->chars()),
        length(block->length),
        section_first(section.start),
        section_last(EndPosition(section.end)),
        bottom_limit(static_cast<int64_t>(frame.text_bottom) - BlockTop(instance, block)) {
    const LineEntry& before = block->Line(static_cast<uint32_t>(first_line - 1));
    bottom = before.top + before.height;
    page = before.page;
    page_in_section = before.page_in_section;
    column = before.column;
  }

  // Where the line lands when it stays on the page of the line before: false when it may
  // not (then the full placement decides).
  bool StaysOnPage(const LineEntry& line, Placement* placed) const {
    if ((line.flags & kNeedsFullPlacement) != 0 || (line.cell_flags & (kCellLine | kCellPendingSpacing)) != 0 ||
        line.row_reference != kRowReferencePrevious || line.column != column) {
      return false;
    }
    const uint32_t position = static_cast<uint32_t>(line.first_char) + 1;
    if (line.first_char == 0 || line.first_char > length || position <= section_first || position > section_last) {
      return false;
    }
    const WCHAR char_before = chars[line.first_char - 1];
    if (char_before == kPageBreakChar || char_before == kColumnBreakChar) return false;
    const int32_t top = bottom;
    // A top of 0 sends the full placement to the block before.
    if (top == 0 || int64_t{top} + line.height > bottom_limit) return false;
    *placed = Placement{top, page, page_in_section, line.flags & ~kPlacementFlags};
    return true;
  }

  // The line was placed: its bottom is the next line's top.
  void Placed(const LineEntry& line) { bottom = line.top + line.height; }
};

// Writes only what changes: over a ripple most lines keep their page, their extents and
// their flags, and a field left alone leaves its part of the table clean in the cache.
void Take(LineEntry* line, const Placement& placed) {
  line->top = placed.top;
  if (line->page != placed.page) line->page = placed.page;
  if (line->page_in_section != placed.page_in_section) line->page_in_section = placed.page_in_section;
  if (line->header_extent != 0) line->header_extent = 0;
  if (line->footer_extent != 0) line->footer_extent = 0;
  if (line->flags != placed.flags) line->flags = placed.flags;
}

// Each line reads the character before it, a cache miss per line over a long ripple unless
// it is fetched a few lines ahead.
constexpr int32_t kPrefetchAhead = 8;

void PrefetchAhead(const CTextBlock* block, int32_t index) {
  if (index > block->line_count) return;
  const uint16_t at = block->Line(static_cast<uint32_t>(index)).first_char;
  if (at > 0 && at <= block->length) __builtin_prefetch(block->chars() + at - 1);
}

}  // namespace

int32_t KeepLinesOnPageInWalk(CEditorInstance* instance, CTextBlock* block, int32_t first_line, PageWalk* walk) {
  assert(first_line >= 2);
  constexpr uint16_t kPageViewScrolling = layout_bits::kViewPageView | layout_bits::kViewScrollsVertically;
  // A page with footnotes places each line in full: its references grow the page's area.
  if ((instance->view_mode & kPageViewScrolling) != kPageViewScrolling || first_line > block->line_count ||
      block->sections.items == nullptr || FootnoteListHasEntries(instance)) {
    return 0;
  }
  const LineEntry& first = block->Line(static_cast<uint32_t>(first_line));
  const uint16_t k = FindSectionAtPos(block->sections.items, first.first_char, block->sections.count);
  const SectionEntry section = block->sections[static_cast<uint16_t>(k - 1)];
  const uint16_t before_start = block->Line(static_cast<uint32_t>(first_line - 1)).first_char;
  // The line before must read the same section format: then the frame holds for the run.
  if (static_cast<uint32_t>(before_start) + 1 < section.start) return 0;
  PageFrame frame{};
  SectionFacts facts{};
  // Every line of the run reads the frame of the page the walk's hint begins; without a hint
  // the full placement seeks the page's first line line by line.
  if (GetPageFrameInWalk(instance, block, first_line - 1, walk, &frame) != kOk ||
      GetSectionFactsInWalk(instance, block, first.first_char, first_line - 1, walk, &facts) != kOk ||
      facts.section_start != 0 || walk->page_block == nullptr) {
    return 0;
  }
  int32_t index = first_line;
  // Observing a run line leaves the walk as it is: the line does not begin a page, and the
  // hint, which holds for the page of the line before the run, holds for its page too. So
  // the run observes none of them.
#ifdef NDEBUG
  RunCursor cursor(instance, block, first_line, section, frame);
  const int32_t line_count = block->line_count;
  for (Placement placed{}; index <= line_count; ++index) {
    LineEntry& line = block->Line(static_cast<uint32_t>(index));
    if (!cursor.StaysOnPage(line, &placed)) break;
    PrefetchAhead(block, index + kPrefetchAhead);
    Take(&line, placed);
    cursor.Placed(line);
  }
#else
  // The full placement runs and must agree with the run on every line, and leave the walk's
  // hint where it was.
  RunCursor cursor(instance, block, first_line, section, frame);
  for (Placement placed{}; index <= block->line_count; ++index) {
    if (!cursor.StaysOnPage(block->Line(static_cast<uint32_t>(index)), &placed)) break;
    PrefetchAhead(block, index + kPrefetchAhead);
    LineEntry expected = block->Line(static_cast<uint32_t>(index));
    Take(&expected, placed);
    const CTextBlock* hint_block = walk->page_block;
    const int32_t hint_line = walk->page_line;
    int32_t placed_index = index;
    (void)AssignLinePageInWalk(instance, block, &placed_index, walk);
    assert(placed_index == index &&
           std::memcmp(&expected, &block->Line(static_cast<uint32_t>(index)), sizeof expected) == 0);
    assert(walk->page_block == hint_block && walk->page_line == hint_line);
    cursor.Placed(block->Line(static_cast<uint32_t>(index)));
  }
#endif
  return index - first_line;
}

}  // namespace qd
