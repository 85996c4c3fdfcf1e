// The page-view placement decision of one line. The page and column a line starts from are
// those of the line before it; a forced break (page break before, a section that starts on a
// new page, a page break character) always opens a new page, a column break character the
// next column when there is one.
#include "layout/page_flow.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "fields/footnote_area.h"
#include "format/section_geometry.h"
#include "format/section_geometry_walk.h"
#include "layout/line_entry.h"
#include "store/block_tops.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

constexpr WCHAR kPageBreakChar = 12;
constexpr WCHAR kColumnBreakChar = 14;

int16_t ToExtent(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }

WCHAR CharBefore(const CTextBlock* block, int line_start) {
  if (line_start <= 0 || line_start > block->length) return 0;
  return block->chars()[line_start - 1];
}

// Header and footer extents of a page of the section at the line.
void TakeTextArea(CEditorInstance* instance, const CTextBlock* block, int line_start, PageSlot* slot) {
  int32_t header = 0;
  int32_t footer = 0;
  int32_t text_height = 0;
  if (CalcSectionTextArea(instance, block, line_start, slot->page_in_section, slot->page, &header, &footer,
                          &text_height) != kOk) {
    header = footer = 0;
  }
  slot->header_extent = ToExtent(header);
  slot->footer_extent = ToExtent(footer);
}

// The page the text before the line ended on, measured in the format of that page: the line
// before (line 0: the previous block's last line) at its own position.
bool PageBefore(const CEditorInstance* instance, const CTextBlock* block, int32_t line_index, PageWalk* walk,
                PageFrame* frame) {
  const CTextBlock* at = block;
  int32_t index = line_index - 1;
  // After a table the text goes on from the row's line placed last, which may lie on a later
  // page or column than the row's last line.
  if (index >= 1 && index <= block->line_count &&
      (block->Line(static_cast<uint32_t>(index)).cell_flags & kCellLine) != 0) {
    const int32_t lowest = FindRowBottomLine(block, line_index);
    if (lowest >= 1 && lowest != index) {
      index = lowest;
      walk = nullptr;
    }
  }
  if (index < 1) {
    at = block->prev;
    if (at == nullptr || at->lines.empty()) return false;
    index = at->line_count;
  }
  if (index > at->line_count) index = at->line_count;
  if (walk != nullptr) return GetPageFrameInWalk(instance, at, index, walk, frame) == kOk;
  const LineEntry& before = at->Line(static_cast<uint32_t>(index));
  SectionGeometry g{};
  if (GetSectionGeometry(instance, at, before.first_char, 0, kGeometryVertical, index, before.column, &g) != kOk) {
    return false;
  }
  *frame = PageFrameOf(g);
  return true;
}

// The section facts at the line's start, its vertical part from the line before.
bool FactsHere(const CEditorInstance* instance, const CTextBlock* block, int32_t line_index, int line_start,
               PageWalk* walk, SectionFacts* facts) {
  const int32_t before = std::max(line_index - 1, 0);
  if (walk != nullptr) return GetSectionFactsInWalk(instance, block, line_start, before, walk, facts) == kOk;
  SectionGeometry g{};
  if (GetSectionGeometry(instance, block, line_start, 0, kGeometryVertical, before, 0, &g) != kOk) return false;
  *facts = SectionFactsOf(g);
  return true;
}

void MoveToNewPage(CEditorInstance* instance, const CTextBlock* block, int line_start, bool begins_section,
                   const PageFrame& page, PageSlot* slot) {
  slot->page = page.page_number + 1;
  slot->page_in_section = begins_section ? 1 : page.page_in_section + 1;
  slot->column = 1;
  slot->flags |= kLineBeginsPage | kLineBeginsColumn;
  TakeTextArea(instance, block, line_start, slot);
  slot->top = page.next_page_top + slot->header_extent;
}

}  // namespace

bool StoredLineLandsAt(CEditorInstance* instance, const CTextBlock* block, int32_t line_index, int32_t top) {
  const LineEntry& line = block->Line(static_cast<uint32_t>(line_index));
  const int32_t stored_top = BlockTop(instance, block) + line.top;
  if (top == stored_top) return true;
  if ((instance->view_mode & kViewPage) == 0 || (line.flags & (kLineBeginsPage | kLineBeginsColumn)) == 0) return false;
  // Break rules may move the line before along with a line that did not fit; only a
  // paragraph's first line after one not kept with it is sure to land alone.
  if ((line.flags & kLineFirstOfParagraph) == 0 || line_index < 2 ||
      (block->Line(static_cast<uint32_t>(line_index - 1)).flags & kLineKeepWithNext) != 0) {
    return false;
  }
  PageSlot slot{};
  slot.top = top;
  slot.height = line.height;
  slot.page = line.page;
  slot.page_in_section = line.page_in_section;
  slot.column = line.column;
  slot.flags = line.flags;
  (void)PaginateSlot(instance, block, line_index, line.first_char, false, 0, &slot);
  return slot.top == stored_top && slot.page == line.page && slot.column == line.column &&
         slot.page_in_section == line.page_in_section && slot.flags == line.flags &&
         slot.header_extent == line.header_extent && slot.footer_extent == line.footer_extent;
}

bool IsDocumentFirstLine(const CTextBlock* block, int line_start) { return block->prev == nullptr && line_start == 0; }

int PaginateSlot(CEditorInstance* instance, const CTextBlock* block, int32_t line_index, int line_start,
                 bool must_move, int32_t objects_bottom, PageSlot* slot, PageWalk* walk) {
  slot->flags &= ~(kLineBeginsPage | kLineBeginsColumn);
  slot->overflowed = false;
  slot->header_extent = slot->footer_extent = 0;
  if (IsDocumentFirstLine(block, line_start)) {
    slot->page = slot->page_in_section = slot->column = 1;
    slot->flags |= kLineBeginsPage | kLineBeginsColumn;
    TakeTextArea(instance, block, line_start, slot);
    slot->top = slot->header_extent + kPageGap;
    return kSlotStays;
  }
  // Outside a walk a fresh one answers: the cut queries give exactly what the full geometry
  // gives (debug builds check each answer against it) without computing the rest of it.
  PageWalk fresh{};
  if (walk == nullptr) walk = &fresh;
  SectionFacts here{};
  PageFrame page{};
  if (!FactsHere(instance, block, line_index, line_start, walk, &here) ||
      !PageBefore(instance, block, line_index, walk, &page)) {
    return kSlotStays;
  }
  const bool begins_section = here.section_start != 0;
  slot->page = page.page_number;
  slot->page_in_section = begins_section ? 1 : page.page_in_section;
  slot->column = page.column;
  slot->from_page = slot->page;
  slot->from_page_in_section = slot->page_in_section;
  slot->from_column = slot->column;
  // The empty line after a block's closing mark continues in the next block: it forces nothing.
  const bool continuation = block->next != nullptr && line_start >= block->length;
  const bool forced = ((slot->flags & kLinePageBreakBefore) != 0 && !continuation) ||
                      (begins_section && here.new_page != 0) || CharBefore(block, line_start) == kPageBreakChar;
  const bool column_break = slot->column_break || CharBefore(block, line_start) == kColumnBreakChar;
  const int64_t bottom = static_cast<int64_t>(slot->top) + slot->height;
  // The page's footnotes, this line's among them, take their area above the text bottom.
  const int32_t notes = FootnoteReserveWithLine(instance, block, line_index, slot->page);
  if (!forced && !column_break && !must_move && bottom <= int64_t{page.text_bottom} - notes &&
      (objects_bottom == 0 || objects_bottom <= page.page_bottom)) {
    return kSlotStays;
  }
  slot->overflowed = !forced && !column_break && !must_move;
  const int columns = std::max<int>(here.columns, 1);
  const int result = columns > 1 ? kSlotMovedColumns : kSlotMovedSingleColumn;
  const int32_t columns_top = here.columns_top;
  const bool top_inside = columns_top > 0 && columns_top >= page.text_top;
  const int32_t next_top = top_inside ? columns_top : page.text_top;
  const bool fits_next = static_cast<int64_t>(next_top) + slot->height <= page.text_bottom;
  if (!forced && slot->column < columns && (fits_next || columns_top <= 0)) {
    slot->column += 1;
    slot->flags |= kLineBeginsColumn;
    if (top_inside) {
      slot->top = columns_top;
    } else {
      TakeTextArea(instance, block, line_start, slot);
      slot->top = page.text_top;
      slot->flags |= kLineBeginsPage;
    }
    return result;
  }
  MoveToNewPage(instance, block, line_start, begins_section, page, slot);
  return result;
}

}  // namespace qd
