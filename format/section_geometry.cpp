// The section geometry of a position: the new-page rule, the column edges of the page view,
// and the horizontal and vertical parts of SectionGeometry.
#include "format/section_geometry.h"

#include <algorithm>
#include <cstring>

#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kHeaderFooterFlagMask = 0xFFC0FFFF;

bool FormatOf(int16_t id, SectionFormat* format) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  return table != nullptr && table->GetSectionFormat(id, format) > 0;
}

// The format of the section before entry `index` of the block, crossing back over blocks.
bool PreviousSectionFormat(const CTextBlock* block, uint16_t index, SectionFormat* format) {
  if (index > 1) return FormatOf(block->sections[static_cast<uint16_t>(index - 2)].format_id, format);
  for (const CTextBlock* b = block->prev; b != nullptr; b = b->prev) {
    // The last entry of a block continues into the next; the one before it is the previous section.
    if (b->sections.count >= 2) return FormatOf(b->sections[static_cast<uint16_t>(b->sections.count - 2)].format_id, format);
  }
  return false;
}

bool AllEqual(const SectionFormat& f) {
  if (f.column_array == nullptr || f.columns <= 1) return true;
  for (int i = 1; i < f.columns; ++i) {
    if (f.column_array[i] != f.column_array[0]) return false;
  }
  return true;
}

bool IsDocumentStart(const CTextBlock* block, int offset) { return block->prev == nullptr && offset == 0; }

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
  g->header_footer_flags = f.flags & kHeaderFooterFlagMask;
  g->header_kind = g->footer_kind = -1;
  g->header_top = g->footer_bottom = g->footer_top = -1;
}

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

ErrorCode FillVertical(const CTextBlock* block, int offset, int32_t line_index, const SectionFormat& f,
                       SectionGeometry* g) {
  const CTextBlock* line_block = LineOf(block, &line_index);
  if (line_block == nullptr) return kErrorGeometryNoLine;
  if (line_block->lines.empty() || line_index < 1 || line_index > line_block->line_count) return kErrorGeometry;
  int32_t first = line_index;
  const uint16_t page = line_block->Line(static_cast<uint32_t>(line_index)).page;
  while (first > 1 && line_block->Line(static_cast<uint32_t>(first - 1)).page == page) --first;
  const LineEntry& top_line = line_block->Line(static_cast<uint32_t>(first));
  const LineEntry& given = line_block->Line(static_cast<uint32_t>(line_index));
  g->page_number = given.page;
  g->page_in_section = given.page_in_section;
  g->column = given.column;
  g->text_top = line_block->top + top_line.top;
  g->page_top = g->text_top - std::max<int32_t>(top_line.header_extent, f.margins[kMarginTop]);
  g->page_bottom = g->page_top + PageHeight(f);
  g->next_page_top = g->page_bottom + kPageGap;
  g->text_bottom = g->page_bottom - std::max<int32_t>(top_line.footer_extent, f.margins[kMarginBottom]);
  g->text_bottom_less_footnotes = g->text_bottom;  // no footnotes exist yet
  if (f.columns > 1 && g->new_page == 0) {
    int start = offset;
    uint16_t index = 0;
    const CTextBlock* start_block = FindSectionStart(const_cast<CTextBlock*>(block), &start, &index);
    const int32_t start_line = start_block == line_block ? FindLineAtPosInBlock(line_block, start) : 0;
    g->columns_top = start_line >= 1 && start_line <= line_index
                         ? line_block->top + line_block->Line(static_cast<uint32_t>(start_line)).top
                         : line_block->top + given.top + given.height;
  }
  return kOk;
}

}  // namespace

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
  if (column < 1 || column > n) return kErrorBadColumn;
  const int32_t text_left = f.margins[kMarginLeft];
  const int32_t page_width = PageWidth(f);
  const bool explicit_widths = (f.flags & kSectionExplicitColumns) != 0 && f.column_array != nullptr && n > 1;
  if (!explicit_widths) {
    const int32_t gap = f.column_gap;
    const int32_t w = (f.text_width - (n - 1) * gap) / n;
    const int32_t s = std::min<int32_t>(gap, f.separator_width);
    const int32_t h = (gap - s) / 2;
    *column_left = text_left + (gap + w) * (column - 1);
    *column_right = *column_left + w;
    *band_left = column == 1 ? 0 : *column_left - h - s;
    *band_right = column == n ? page_width : *column_right + h;
    return kOk;
  }
  const int32_t* widths = f.column_array;
  const int32_t* gaps = f.column_array + n;
  int32_t left = text_left;
  for (int i = 0; i < column - 1; ++i) left += widths[i] + gaps[i];
  *column_left = left;
  *column_right = left + widths[column - 1];
  if (column == 1) {
    *band_left = 0;
  } else {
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

ErrorCode GetSectionGeometry(const CEditorInstance* instance, const CTextBlock* block, int offset, int /*length*/,
                             uint32_t parts, int32_t line_index, int column, SectionGeometry* out) {
  std::memset(static_cast<void*>(out), 0, sizeof(*out));
  if (block->sections.items == nullptr) return kErrorGeometryNoSections;
  const uint16_t k = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  SectionFormat f{};
  if (!FormatOf(block->sections[static_cast<uint16_t>(k - 1)].format_id, &f)) return kErrorGeometry;
  FillCommon(f, out);
  out->section_number = GetSectionNumberAtPos(instance, block, offset);
  const bool at_document_start = IsDocumentStart(block, offset);
  out->section_start = at_document_start || GetSectionStartingAt(block, offset) != 0 ? 1 : 0;
  out->new_page = out->section_start != 0 && (at_document_start || SectionBeginsNewPage(block, k)) ? 1 : 0;
  SectionFormat next{};
  const int16_t next_id = GetNextSectionFormatId(block, k);
  const bool next_continues = next_id != 0 && FormatOf(next_id, &next) && (next.flags & kSectionSamePage) != 0 &&
                              next.columns > 1 && (next.flags & kSectionExplicitColumns) != 0;
  out->next_section_same_page = next_continues ? 0 : 1;
  if ((parts & kGeometryColumnFromLine) != 0 && block->line_count >= 1) {
    const int32_t line = FindLineAtPosInBlock(block, offset);
    if (line >= 1) column = block->Line(static_cast<uint32_t>(line)).column;
  }
  if (out->section_start != 0) column = 1;
  if ((parts & kGeometryHorizontal) != 0) {
    const ErrorCode rc = FillHorizontal(instance, f, column, out);
    if (rc != kOk) return rc;
    out->filled |= kGeometryHorizontal;
  }
  if ((parts & kGeometryVertical) != 0) {
    const ErrorCode rc = FillVertical(block, offset, line_index, f, out);
    if (rc != kOk) return rc;
    out->filled |= kGeometryVertical;
  }
  return kOk;
}

}  // namespace qd
