// The section geometry of a position: the new-page rule, the column edges of the page view,
// and the horizontal and vertical parts of SectionGeometry.
#include "format/section_geometry.h"
#include "format/section_geometry_walk.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "fields/footnote_area.h"
#include "format/section_header_footer.h"
#include "layout/line_entry.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "render/pixel_step.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Looks a format up in the process-wide table. It gives false both when there is no table and when
// the id is not found, so callers must not read *format after a false result.
bool FormatOf(int16_t id, SectionFormat* format) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  return table != nullptr && table->GetSectionFormat(id, format) > 0;
}

// The format of the section before entry `index` of the block, crossing back over blocks.
bool PreviousSectionFormat(const CTextBlock* block, uint16_t index, SectionFormat* format) {
  // The index is 1-based while the array is 0-based, so the entry before number 3 sits at
  // items[1], which is index - 2.
  if (index > 1) return FormatOf(block->sections[static_cast<uint16_t>(index - 2)].format_id, format);
  // Entry 1 of a block has its predecessor in an earlier block. A block with a single entry is
  // passed over because that entry only carries on a section; with three entries, items[1] is the
  // one taken.
  for (const CTextBlock* b = block->prev; b != nullptr; b = b->prev) {
    // The last entry of a block continues into the next; the one before it is the previous section.
    if (b->sections.count >= 2) return FormatOf(b->sections[static_cast<uint16_t>(b->sections.count - 2)].format_id, format);
  }
  // Reached for the first section of the document, which has no predecessor to compare with.
  return false;
}

// Compares the n widths at the front of the column array and leaves the n - 1 gaps behind them
// out, so columns of equal width with unequal gaps still count as equal. A null array means the
// widths are computed evenly.
bool AllEqual(const SectionFormat& f) {
  if (f.column_array == nullptr || f.columns <= 1) return true;
  for (int i = 1; i < f.columns; ++i) {
    if (f.column_array[i] != f.column_array[0]) return false;
  }
  return true;
}

bool IsDocumentStart(const CTextBlock* block, int offset) { return block->prev == nullptr && offset == 0; }

// Fills the fields that depend on the format alone, whichever parts were asked for. The -1 values
// mark a header or footer that is absent; SectionGeometryToDevice tests for them, so they have to
// be in place even when the vertical part is not filled.
void FillCommon(const SectionFormat& f, SectionGeometry* g) {
  g->landscape = (f.flags & 0x40000000) != 0 ? 1 : 0;
  g->equal_widths = AllEqual(f) ? 1 : 0;
  g->flag_0x400 = (f.flags & 0x400) != 0 ? 1 : 0;
  g->columns = f.columns;
  g->separator_width = f.separator_width;
  g->separator_color = f.separator_color;
  std::memcpy(g->border_widths, f.border_widths, sizeof(g->border_widths));
  std::memcpy(g->border_distances, f.border_distances, sizeof(g->border_distances));
  std::memcpy(g->border_colors, f.border_colors, sizeof(g->border_colors));
  g->border_flags = static_cast<int16_t>(f.border_flags);
  g->top_margin = f.margins[kMarginTop];
  g->header_kind = g->footer_kind = -1;
  g->header_top = g->footer_bottom = g->footer_top = -1;
}

// Outside the page and column views there is one band from 0 to the document width, and the column
// number is not checked. The other views take their edges from GetColumnEdges, which fails for a
// column the section does not have.
ErrorCode FillHorizontal(const CEditorInstance* instance, const SectionFormat& f, int column, SectionGeometry* g) {
  if ((instance->view_mode & (kViewPage | kViewColumnOnly)) == 0) {
    const int32_t width = instance->document_width;
    g->page_left = g->text_left = g->column_left = g->band_left = 0;
    g->page_right = g->text_right = g->column_right = g->band_right = width;
    return kOk;
  }
  g->page_left = 0;
  g->page_right = PageWidth(f);
  g->text_left = f.margins[kMarginLeft];
  g->text_right = f.margins[kMarginLeft] + f.text_width;
  const ErrorCode rc = GetColumnEdges(f, column, &g->column_left, &g->column_right, &g->band_left, &g->band_right);
  if (rc != kOk) return rc;
  // The column view moves the origin to the column's own left edge: a column from 6094 to 10771
  // becomes 0 to 4677, and page, text and band all shrink to that same span.
  if ((instance->view_mode & kViewColumnOnly) != 0) {
    const int32_t width = g->column_right - g->column_left;
    g->page_left = g->text_left = g->column_left = g->band_left = 0;
    g->page_right = g->text_right = g->column_right = g->band_right = width;
  }
  return kOk;
}

// The block and line that the vertical part starts from: line 0 is a line of the block before.
const CTextBlock* LineOf(const CTextBlock* block, int32_t* line) {
  if (*line != 0) return block;
  if (block->prev == nullptr) return nullptr;
  block = block->prev;
  *line = block->line_count;
  return block;
}

// Line numbers are 1-based, so 0 fails here as well as a number past the end. Call this before
// Line() wherever the number comes from a caller or from a stored hint.
bool HasLine(const CTextBlock* block, int32_t line) {
  return block != nullptr && !block->lines.empty() && line >= 1 && line <= block->line_count;
}

// A line of a table row that did not start it: lines of the row's later pages may lie
// before it in text order.
bool ContinuesBrokenRow(const LineEntry& line) {
  return (line.cell_flags & kCellLine) != 0 && (line.cell_flags & kCellRowFirstLine) == 0;
}

// Back from the line, across earlier blocks, to the line of the same page that begins it;
// the position stays when no such line exists.
void SeekPageFirstLine(const CTextBlock** block, int32_t* line) {
  // The page number is taken from the starting line and stays fixed during the walk. *block and
  // *line are written only when a line with the begin flag is found, so a caller that needs a true
  // page start must test the flag afterwards, as PageFirstLine does.
  const uint16_t page = (*block)->Line(static_cast<uint32_t>(*line)).page;
  const CTextBlock* b = *block;
  int32_t i = *line;
  while (b != nullptr) {
    for (; i >= 1; --i) {
      const LineEntry& entry = b->Line(static_cast<uint32_t>(i));
      // A table row broken across pages holds lines of both pages in text order.
      if (entry.page != page && !ContinuesBrokenRow(entry)) return;
      // Only row continuation lines get here, and they are skipped rather than ending the walk. If
      // the text order has pages 4, 4, 5 (continuing row), 4, a walk from the last line passes
      // over the 5 and still reaches the start of page 4.
      if (entry.page != page) continue;
      if ((entry.flags & kLineBeginsPage) != 0) {
        *block = b;
        *line = i;
        return;
      }
    }
    b = b->prev;
    // An index of 0 makes the inner loop skip a block without lines, so the walk goes on to the
    // block before it.
    i = b != nullptr && !b->lines.empty() ? b->line_count : 0;
  }
}

// Checks the hint against the current line table instead of relying on it: the line must still
// exist, carry the wanted page number and still begin a page. A hint left over from another page
// is therefore refused.
bool HintHolds(const PageWalk& walk, uint16_t page) {
  if (walk.page_block == nullptr || !HasLine(walk.page_block, walk.page_line)) return false;
  const LineEntry& entry = walk.page_block->Line(static_cast<uint32_t>(walk.page_line));
  return entry.page == page && (entry.flags & kLineBeginsPage) != 0;
}

// The page's first line from the walk's hint where it holds, else by the walk back (which
// then seeds the hint).
void PageFirstLine(PageWalk* walk, const CTextBlock** block, int32_t* line) {
  // The page is read before *block and *line are replaced, since it belongs to the line asked
  // about. A null walk is allowed and means a plain search without a hint.
  const uint16_t page = (*block)->Line(static_cast<uint32_t>(*line)).page;
  if (walk != nullptr && HintHolds(*walk, page)) {
    *block = walk->page_block;
    *line = walk->page_line;
    return;
  }
  SeekPageFirstLine(block, line);
  if (walk == nullptr) return;
  // The search may have left the position where it was, so only a line that really begins a page
  // is stored. Otherwise the hint is cleared and the next call searches again.
  const bool begins = ((*block)->Line(static_cast<uint32_t>(*line)).flags & kLineBeginsPage) != 0;
  walk->page_block = begins ? *block : nullptr;
  walk->page_line = begins ? *line : 0;
}

// The section format by id, from the walk's remembered one when it is that id.
const SectionFormat* WalkFormat(PageWalk* walk, int16_t id) {
  // The returned pointer leads into the walk itself and is overwritten by the next call with a
  // different id. A failed lookup clears format_known, so the same id is looked up again next time
  // instead of being answered from stale data.
  if (walk->format_known && walk->format_id == id) return &walk->format;
  walk->format_known = FormatOf(id, &walk->format);
  walk->format_id = id;
  return walk->format_known ? &walk->format : nullptr;
}

// The page frame of the given line, on the page that begins at top_line.
void FillPageFrame(const CEditorInstance* instance, const CTextBlock* top_block, const LineEntry& top_line,
                   const LineEntry& given, const SectionFormat& f, SectionGeometry* g) {
  // The numbers come from the given line, but the heights come from the page's first line, whose
  // header and footer extents apply to the whole page. A header taller than the top margin pushes
  // the text down: with extent 1500, margin 1134 and text at 1500, the page top is 0. For a page
  // height of 16838, no footer extent and a bottom margin of 1134, the text then ends at 15704.
  g->page_number = given.page;
  g->page_in_section = given.page_in_section;
  g->column = given.column;
  g->text_top = BlockTop(instance, top_block) + top_line.top;
  g->page_top = g->text_top - std::max<int32_t>(top_line.header_extent, f.margins[kMarginTop]);
  g->page_bottom = g->page_top + PageHeight(f);
  g->next_page_top = g->page_bottom + kPageGap;
  g->text_bottom = g->page_bottom - std::max<int32_t>(top_line.footer_extent, f.margins[kMarginBottom]);
  g->text_bottom_less_footnotes = g->text_bottom;  // the footnotes' reservation comes later
}

// Forward from the line to the first line of a higher page number; false when none.
bool SeekFollowingPage(const CTextBlock** block, int32_t* line) {
  // The test is for a higher page number, not just a different one, so lines of an earlier page
  // that follow in text order are passed over. On false, *block and *line keep their values.
  const uint16_t page = (*block)->Line(static_cast<uint32_t>(*line)).page;
  int32_t i = *line + 1;
  // Only the starting block is entered after the given line; the loop step resets i to 1 for each
  // later block, also when continue skips an empty one.
  for (const CTextBlock* b = *block; b != nullptr; b = b->next, i = 1) {
    if (b->lines.empty()) continue;
    for (; i <= b->line_count; ++i) {
      if (b->Line(static_cast<uint32_t>(i)).page > page) {
        *block = b;
        *line = i;
        return true;
      }
    }
  }
  return false;
}

// The document y where a multi-column section that shares its page begins: the line holding
// the section's start (up to the given line in the same block), else the given line's bottom.
int32_t ColumnsTop(const CEditorInstance* instance, const CTextBlock* block, int offset, const CTextBlock* line_block,
                   int32_t line_index) {
  // FindSectionStart moves start from the asked offset to the section's own beginning, possibly in
  // an earlier block, so the line lookup below must use start and start_block, not the original
  // arguments.
  int start = offset;
  uint16_t index = 0;
  const CTextBlock* start_block = FindSectionStart(const_cast<CTextBlock*>(block), &start, &index);
  if (start_block != nullptr && !start_block->lines.empty()) {
    const int32_t start_line = FindLineAtPosInBlock(start_block, start);
    const bool before_given = start_block != line_block || start_line <= line_index;
    const int32_t top = BlockTop(instance, start_block);
    if (start_line >= 1 && before_given) return top + start_block->Line(static_cast<uint32_t>(start_line)).top;
  }
  // Without a usable start line, the columns begin right beneath the given line. For a block top
  // of 5000 and a line with top 300 and height 240, that is 5540.
  const LineEntry& given = line_block->Line(static_cast<uint32_t>(line_index));
  return BlockTop(instance, line_block) + given.top + given.height;
}

// Works in a fixed order: find the line, go back to the page's first line, set the frame, then let
// the footnotes and the header and footer work on that frame. It reads g->new_page, so the caller
// must have settled that already.
ErrorCode FillVertical(const CEditorInstance* instance, const CTextBlock* block, int offset, int32_t line_index,
                       const SectionEntry& entry, const SectionFormat& f, SectionGeometry* g) {
  const CTextBlock* line_block = LineOf(block, &line_index);
  // The two codes differ on purpose: this one means there is no line before the first block, while
  // kErrorGeometry means the line number does not exist in its block.
  if (line_block == nullptr) return kErrorGeometryNoLine;
  if (!HasLine(line_block, line_index)) return kErrorGeometry;
  const LineEntry& given = line_block->Line(static_cast<uint32_t>(line_index));
  const CTextBlock* top_block = line_block;
  int32_t first = line_index;
  SeekPageFirstLine(&top_block, &first);
  const LineEntry& top_line = top_block->Line(static_cast<uint32_t>(first));
  FillPageFrame(instance, top_block, top_line, given, f, g);
  ReserveFootnoteArea(instance, top_block, first, g);
  // columns_top keeps the 0 from the initial clearing when the section has one column or opens a
  // new page.
  if (f.columns > 1 && g->new_page == 0) g->columns_top = ColumnsTop(instance, block, offset, line_block, line_index);
  FillHeaderFooterGeometry(entry, f, top_line.page_in_section, top_line.page, g);
  return kOk;
}

// A frame line width in whole device pixels (at least one); a side without a line keeps 0.
int32_t SnapFrameWidth(int32_t width, int32_t step) { return width <= 0 ? 0 : SnapToStep(width, step); }

}  // namespace

// The index is 1-based. Besides the explicit flag, a section starts a page when its page size
// differs from the previous section's, or when that section has more than one column. Page size is
// text plus margins, so moving 100 twips from a margin to the text width forces no new page.
bool SectionBeginsNewPage(const CTextBlock* block, uint16_t index) {
  SectionFormat format{};
  SectionFormat previous{};
  if (!FormatOf(block->sections[static_cast<uint16_t>(index - 1)].format_id, &format)) return false;
  if ((format.flags & kSectionNewPage) != 0) return true;
  if (!PreviousSectionFormat(block, index, &previous)) return false;
  return PageWidth(previous) != PageWidth(format) || PageHeight(previous) != PageHeight(format) ||
         previous.columns > 1;
}

ErrorCode GetColumnEdges(const SectionFormat& f, int column, int32_t* column_left, int32_t* column_right,
                         int32_t* band_left, int32_t* band_right) {
  const int n = f.columns;
  // This check also rejects a format with 0 columns, which keeps the division by n below from
  // dividing by zero.
  if (column < 1 || column > n) return kErrorBadColumn;
  const int32_t text_left = f.margins[kMarginLeft];
  const int32_t page_width = PageWidth(f);
  const bool explicit_widths = (f.flags & kSectionExplicitColumns) != 0 && f.column_array != nullptr && n > 1;
  if (!explicit_widths) {
    const int32_t gap = f.column_gap;
    // Integer division may leave a few twips unused at the right. With text width 9638, two
    // columns and a gap of 283, w is 9355 / 2 = 4677; column 2 runs from 1134 + 283 + 4677 = 6094
    // to 10771, one short of the text edge at 10772.
    const int32_t w = (f.text_width - (n - 1) * gap) / n;
    // The separator can be no wider than the gap, so h never turns negative for that reason. The
    // strip of the separator belongs to the band of the column on its right: with gap 283 and
    // separator 15, h is 134 and both bands meet at 5811 + 134 = 6094 - 134 - 15 = 5945.
    const int32_t s = std::min<int32_t>(gap, f.separator_width);
    const int32_t h = (gap - s) / 2;
    *column_left = text_left + (gap + w) * (column - 1);
    *column_right = *column_left + w;
    *band_left = column == 1 ? 0 : *column_left - h - s;
    *band_right = column == n ? page_width : *column_right + h;
    return kOk;
  }
  const int32_t* widths = f.column_array;
  // The gaps follow the n widths, and gaps[i] lies between columns i + 1 and i + 2. For {3000,
  // 6000, 638} and a left margin of 1134, column 2 starts at 1134 + 3000 + 638 = 4772.
  const int32_t* gaps = f.column_array + n;
  int32_t left = text_left;
  for (int i = 0; i < column - 1; ++i) left += widths[i] + gaps[i];
  *column_left = left;
  *column_right = left + widths[column - 1];
  if (column == 1) {
    *band_left = 0;
  } else {
    // Each inner band edge uses the gap on its own side, so column 2 takes gaps[0] on the left and
    // gaps[1] on the right. The outer columns extend their band to the page edges instead.
    const int32_t g = gaps[column - 2];
    const int32_t s = std::min<int32_t>(g, f.separator_width);
    *band_left = *column_left - s - (g - s) / 2;
  }
  if (column == n) {
    *band_right = page_width;
  } else {
    const int32_t g = gaps[column - 1];
    *band_right = *column_right + (g - std::min<int32_t>(g, f.separator_width)) / 2;
  }
  return kOk;
}

namespace {

ErrorCode Geometry(const CEditorInstance* instance, const CTextBlock* block, int offset, uint32_t parts,
                   int32_t line_index, int column, SectionGeometry* out) {
  // Clearing the whole answer first lets later steps leave fields alone that do not apply. It also
  // resets filled, whose bits are set only after their part succeeded, so after an error filled
  // tells which parts can be read.
  std::memset(static_cast<void*>(out), 0, sizeof(*out));
  if (block->sections.items == nullptr) return kErrorGeometryNoSections;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const SectionEntry& entry = block->sections[static_cast<uint16_t>(k - 1)];
  SectionFormat f{};
  if (!FormatOf(entry.format_id, &f)) return kErrorGeometry;
  FillCommon(f, out);
  out->header_footer_flags = HeaderFooterGeometryFlags(entry, f.flags);
  out->section_number = GetSectionNumberAtPos(instance, block, offset);
  const bool at_document_start = IsDocumentStart(block, offset);
  out->section_start = at_document_start || GetSectionStartingAt(block, offset) != 0 ? 1 : 0;
  // Needs section_start first: an offset in the middle of a section never reports a new page, even
  // if its section opened one. The start of the document always counts as both.
  out->new_page = out->section_start != 0 && (at_document_start || SectionBeginsNewPage(block, k)) ? 1 : 0;
  SectionFormat next{};
  const int16_t next_id = GetNextSectionFormatId(instance, block, k);
  const bool next_continues = next_id != 0 && FormatOf(next_id, &next) && (next.flags & kSectionSamePage) != 0 &&
                              next.columns > 1 && (next.flags & kSectionExplicitColumns) != 0;
  out->next_section_same_page = next_continues ? 0 : 1;
  // Column 0 names no column: the line at the offset says which, as with the flag. Only the
  // horizontal part reads the column.
  if ((parts & kGeometryHorizontal) != 0 && ((parts & kGeometryColumnFromLine) != 0 || column == 0) &&
      block->line_count >= 1) {
    const int32_t line = FindLineAtPosInBlock(block, offset);
    if (line >= 1) column = block->Line(static_cast<uint32_t>(line)).column;
  }
  // The start of a section is read in column 1 whatever the caller or the line says. The second
  // test covers a column still unknown, for instance in a block without lines.
  if (out->section_start != 0 || column == 0) column = 1;
  if ((parts & kGeometryHorizontal) != 0) {
    const ErrorCode rc = FillHorizontal(instance, f, column, out);
    if (rc != kOk) return rc;
    out->filled |= kGeometryHorizontal;
  }
  if ((parts & kGeometryVertical) != 0) {
    const ErrorCode rc = FillVertical(instance, block, offset, line_index, entry, f, out);
    if (rc != kOk) return rc;
    out->filled |= kGeometryVertical;
  }
  return kOk;
}

}  // namespace

// The length has no effect on the answer; only the offset selects the section.
ErrorCode GetSectionGeometry(const CEditorInstance* instance, const CTextBlock* block, int offset, int /*length*/,
                             uint32_t parts, int32_t line_index, int column, SectionGeometry* out) {
  return Geometry(instance, block, offset, parts, line_index, column, out);
}

PageFrame PageFrameOf(const SectionGeometry& g) {
  return PageFrame{g.page_number, g.page_in_section, g.column, g.text_top, g.text_bottom, g.page_bottom,
                   g.next_page_top};
}

SectionFacts SectionFactsOf(const SectionGeometry& g) {
  return SectionFacts{g.section_start, g.new_page, g.columns, g.columns_top};
}

// Debug builds check each walk answer against the full query.
#ifndef NDEBUG
namespace {
bool SameFrame(const PageFrame& a, const PageFrame& b) {
  return a.page_number == b.page_number && a.page_in_section == b.page_in_section && a.column == b.column &&
         a.text_top == b.text_top && a.text_bottom == b.text_bottom && a.page_bottom == b.page_bottom &&
         a.next_page_top == b.next_page_top;
}
bool SameFacts(const SectionFacts& a, const SectionFacts& b) {
  return a.section_start == b.section_start && a.new_page == b.new_page && a.columns == b.columns &&
         a.columns_top == b.columns_top;
}
}  // namespace
#endif

namespace {
// A counter instead of a flag, so that nested scopes work: the state ends only when the outermost
// PageWalkLeavingLines is gone. Each thread has its own count.
thread_local int t_walks_leaving_lines = 0;
}  // namespace

PageWalkLeavingLines::PageWalkLeavingLines() { ++t_walks_leaving_lines; }
PageWalkLeavingLines::~PageWalkLeavingLines() { --t_walks_leaving_lines; }
bool PageWalkLeavesLines() { return t_walks_leaving_lines > 0; }

// Gives the same frame as the full query but spares the repeated search for the page start and the
// format through the walk, which must not be null here. The section is the one at the line's first
// character, so a walk crossing into another section picks up the new format by its id.
ErrorCode GetPageFrameInWalk(const CEditorInstance* instance, const CTextBlock* block, int32_t line_index,
                             PageWalk* walk, PageFrame* out) {
  if (!HasLine(block, line_index)) return kErrorGeometry;
  const LineEntry& given = block->Line(static_cast<uint32_t>(line_index));
  if (block->sections.items == nullptr) return kErrorGeometryNoSections;
  const uint16_t k = FindSectionAtPos(block->sections.items, given.first_char, block->sections.count);
  const SectionFormat* f = WalkFormat(walk, block->sections[static_cast<uint16_t>(k - 1)].format_id);
  if (f == nullptr) return kErrorGeometry;
  const CTextBlock* top_block = block;
  int32_t first = line_index;
  PageFirstLine(walk, &top_block, &first);
  SectionGeometry g;  // only the frame is filled and read
  FillPageFrame(instance, top_block, top_block->Line(static_cast<uint32_t>(first)), given, *f, &g);
  *out = PageFrameOf(g);
#ifndef NDEBUG
  SectionGeometry full{};
  const ErrorCode rc =
      Geometry(instance, block, given.first_char, kGeometryVertical, line_index, given.column, &full);
  // The comparison is waived while a PageWalkLeavingLines scope is open on this thread.
  assert(PageWalkLeavesLines() || (rc == kOk && SameFrame(*out, PageFrameOf(full))));
#else
  (void)instance;
#endif
  return kOk;
}

// Follows the same rules as the full query for section_start, new_page and columns_top, and has to
// be changed together with Geometry, because debug builds assert that both agree. Here line_index
// may be 0, meaning the last line of the block before.
ErrorCode GetSectionFactsInWalk(const CEditorInstance* instance, const CTextBlock* block, int offset,
                                int32_t line_index, PageWalk* walk, SectionFacts* out) {
  if (block->sections.items == nullptr) return kErrorGeometryNoSections;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const SectionFormat* f = WalkFormat(walk, block->sections[static_cast<uint16_t>(k - 1)].format_id);
  if (f == nullptr) return kErrorGeometry;
  int32_t line = line_index;
  const CTextBlock* line_block = LineOf(block, &line);
  if (line_block == nullptr) return kErrorGeometryNoLine;
  if (!HasLine(line_block, line)) return kErrorGeometry;
  const bool at_document_start = IsDocumentStart(block, offset);
  out->section_start = at_document_start || GetSectionStartingAt(block, offset) != 0 ? 1 : 0;
  out->new_page = out->section_start != 0 && (at_document_start || SectionBeginsNewPage(block, k)) ? 1 : 0;
  out->columns = f->columns;
  // LineOf may have moved to another block, so line_block and line are passed together, while
  // block and offset still name the position asked about.
  out->columns_top = f->columns > 1 && out->new_page == 0 ? ColumnsTop(instance, block, offset, line_block, line) : 0;
#ifndef NDEBUG
  SectionGeometry full{};
  const ErrorCode rc = Geometry(instance, block, offset, kGeometryVertical, line_index, 0, &full);
  assert(PageWalkLeavesLines() || (rc == kOk && SameFacts(*out, SectionFactsOf(full))));
#else
  (void)instance;
#endif
  return kOk;
}

// Keeps the hint current as lines are placed. A line that begins a page becomes the new hint; a
// line on a page the hint does not fit drops it, so the next frame query searches back afresh.
// Lines on the hinted page leave it alone.
void ObservePlacedLine(PageWalk* walk, const CTextBlock* block, int32_t line) {
  if (!HasLine(block, line)) return;
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  if ((entry.flags & kLineBeginsPage) != 0) {
    walk->page_block = block;
    walk->page_line = line;
  } else if (walk->page_block != nullptr && !HintHolds(*walk, entry.page)) {
    ForgetPageStart(walk);
  }
}

void ForgetPageStart(PageWalk* walk) {
  walk->page_block = nullptr;
  walk->page_line = 0;
}

// Answers for the page at a document y. On success the block and *line_index name the first line
// found for that page, not the line at y; on failure the result is null and *line_index is 0.
CTextBlock* GetSectionGeometryAtY(const CEditorInstance* instance, int32_t y, int32_t* line_index,
                                  SectionGeometry* out, ErrorCode* error) {
  *line_index = 0;
  const CTextBlock* first = instance->first_block;
  if (first == nullptr) {
    *error = kErrorGeometryNoBlock;
    return nullptr;
  }
  if (first->lines.empty()) {
    *error = kErrorGeometryNoLineTable;
    return nullptr;
  }
  int32_t line = 0;
  const CTextBlock* block = FindBlockLineAtPoint(instance, POINT{0, y}, &line, 1);
  if (block == nullptr) {
    *error = kErrorGeometryNoBlock;
    return nullptr;
  }
  if (block->lines.empty()) {
    *error = kErrorGeometryNoLineTable;
    return nullptr;
  }
  if (!HasLine(block, line)) {
    *error = kErrorGeometryNoLineAtY;
    return nullptr;
  }
  // Going to the page's first line makes the section and column those at the top of the page, even
  // if another section begins further down.
  SeekPageFirstLine(&block, &line);
  constexpr uint32_t kParts = kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine;
  *error = GetSectionGeometry(instance, block, block->Line(static_cast<uint32_t>(line)).first_char, 0, kParts, line, 0, out);
  // A y at or past the top of the next page belongs to a later page than the line found, so the
  // query is repeated there. On the last page no later line exists and the first answer stands.
  if (*error == kOk && y >= out->next_page_top && SeekFollowingPage(&block, &line)) {
    *error = GetSectionGeometry(instance, block, block->Line(static_cast<uint32_t>(line)).first_char, 0, kParts, line, 0, out);
  }
  if (*error != kOk) return nullptr;
  *line_index = line;
  return const_cast<CTextBlock*>(block);
}

ErrorCode QuerySectionGeometryAtY(const CEditorInstance* instance, int32_t y, SectionGeometry* out) {
  int32_t line = 0;
  ErrorCode error = kOk;
  (void)GetSectionGeometryAtY(instance, y, &line, out, &error);
  return error;
}

// Gives the outer rectangle of the page border and its four line widths, in the order left, top,
// right, bottom. Without to_device the result is in document units with y counted from the page
// top; with it, the scroll position is taken off and everything is converted to device pixels.
void SectionGeometryToDevice(const CEditorInstance* instance, const SectionGeometry& g, HDC dc, bool to_device,
                             RECT* frame, int32_t widths[4]) {
  const int16_t* w = g.border_widths;
  const int16_t* d = g.border_distances;
  // The sums are done in 64 bits and cut to the 32-bit range only at the end, so extreme distances
  // cannot wrap round.
  int64_t left, top, right, bottom;
  if ((g.border_flags & 0x1) != 0) {
    // With flag 0x1 the distances are measured outward from the text: text_left 1134, distance 454
    // and width 15 put the outer edge at 665. Otherwise they are measured inward from the page
    // edges, and the line width does not enter.
    left = int64_t{g.text_left} - d[0] - w[0];
    right = int64_t{g.text_right} + d[2] + w[2];
    const bool around_header = (g.border_flags & 0x2) != 0 && g.header_top != -1;
    const bool around_footer = (g.border_flags & 0x4) != 0 && g.footer_bottom != -1;
    top = int64_t{around_header ? g.header_top : g.text_top} - d[1] - w[1];
    bottom = int64_t{around_footer ? g.footer_bottom : g.text_bottom_less_footnotes} + d[3] + w[3];
  } else {
    left = d[0];
    right = int64_t{g.page_right} - d[2];
    top = int64_t{g.page_top} + d[1];
    bottom = int64_t{g.page_bottom} - d[3];
  }
  const int32_t step_x = PixelStepOf(dc, instance, LOGPIXELSX);
  const int32_t step_y = PixelStepOf(dc, instance, LOGPIXELSY);
  widths[0] = SnapFrameWidth(w[0], step_x);
  widths[1] = SnapFrameWidth(w[1], step_y);
  widths[2] = SnapFrameWidth(w[2], step_x);
  widths[3] = SnapFrameWidth(w[3], step_y);
  if (!to_device) {
    *frame = RECT{SaturateToInt32(left), SaturateToInt32(top - g.page_top), SaturateToInt32(right),
                  SaturateToInt32(bottom - g.page_top)};
    return;
  }
  POINT corners[2] = {{SaturateToInt32(left), SaturateToInt32(top - instance->scroll_y)},
                      {SaturateToInt32(right), SaturateToInt32(bottom - instance->scroll_y)}};
  // The corners go through the mapping of the dc as points, whereas the widths are lengths and are
  // converted separately, after they were snapped to whole pixels.
  LPtoDP(dc, corners, 2);
  *frame = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  widths[0] = LogicalToDeviceWidth(dc, widths[0]);
  widths[1] = LogicalToDeviceHeight(dc, widths[1]);
  widths[2] = LogicalToDeviceWidth(dc, widths[2]);
  widths[3] = LogicalToDeviceHeight(dc, widths[3]);
}

// Turns a 1-based section number into its block, entry and start offset. Note that *entry_index is
// 0-based, unlike the index SectionBeginsNewPage takes. A number beyond the last section gives
// null with *error still kOk, so callers must test the pointer too.
CTextBlock* FindSection(const CEditorInstance* instance, int section, uint16_t* entry_index, int* start_offset,
                        ErrorCode* error) {
  *error = kOk;
  *entry_index = 0;
  *start_offset = 0;
  int before = 0;  // sections finished in earlier blocks
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->sections.items == nullptr || b->sections.count == 0) {
      *error = kErrorGeometryNoSections;
      return nullptr;
    }
    // The first entry of a later block continues the section before it.
    const int first_number = before + 1;
    if (section >= first_number && section < first_number + b->sections.count) {
      const auto index = static_cast<uint16_t>(section - first_number);
      *entry_index = index;
      *start_offset = b->sections[index].start - 1;
      return b;
    }
    // The shared section is counted once: after a block with 3 entries before is 2, so the next
    // block's first entry is number 3 again and its second is number 4.
    before += b->sections.count - 1;
  }
  return nullptr;
}

}  // namespace qd
