// SectionGeometry: where, for one position, the page, the text, the column, the header and
// the footer lie; read by layout, painting and caret movement.
//
// What stays true: horizontal values are twips from the page's left edge (page view) or the
// view's (normal view); vertical values are document y. A part not asked for stays zero, and
// `filled` says which parts were filled. Header and footer values are -1 while the page has
// no header or footer window. Pages are found through the line tables: a page begins at a
// line flagged as beginning one, and its lines share its page number.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/section_format.h"

namespace qd {

struct CTextBlock;

constexpr uint32_t kGeometryHorizontal = 0x1;
constexpr uint32_t kGeometryVertical = 0x2;
constexpr uint32_t kGeometryColumnFromLine = 0x4;
constexpr uint32_t kGeometryPageEndsAtRange = 0x8;

constexpr ErrorCode kErrorBadColumn = 0x3E15;       // QDERR_BAD_COLUMN
constexpr ErrorCode kErrorGeometryNoLine = 0x3E04;  // line index 0 in the first block
constexpr ErrorCode kErrorGeometry = 0xAE08;        // unexpected failure
constexpr ErrorCode kErrorGeometryNoSections = 0x2E41;
constexpr ErrorCode kErrorGeometryNoBlock = 0x3E12;      // no block at the y
constexpr ErrorCode kErrorGeometryNoLineTable = 0x3E13;  // the block has no line table
constexpr ErrorCode kErrorGeometryNoLineAtY = 0x3E14;    // no line at the y

constexpr uint16_t kViewPage = 0x100;
constexpr uint16_t kViewColumnOnly = 0x200;
constexpr int32_t kPageGap = 567;

struct SectionGeometry {
  uint32_t filled;  // kGeometryHorizontal | kGeometryVertical
  uint8_t section_start;
  uint8_t new_page;
  uint8_t landscape;
  uint8_t equal_widths;
  uint8_t next_section_same_page;
  uint8_t flag_0x400;
  uint16_t columns;
  int16_t separator_width;
  uint32_t separator_color;
  int32_t section_number;
  // Horizontal part.
  int32_t band_left, band_right;
  int32_t column_left, column_right;
  int32_t page_left, page_right;
  int32_t text_left, text_right;
  int16_t border_widths[4];
  int16_t border_distances[4];
  uint32_t border_colors[4];
  int16_t border_flags;
  // Vertical part.
  int32_t page_number, page_in_section, column;
  int32_t page_top, text_top, columns_top;
  int32_t text_bottom_less_footnotes;
  int32_t page_bottom, next_page_top;
  int32_t header_kind, footer_kind;
  uint32_t header_footer_flags;
  int32_t top_margin;
  int32_t header_top, footer_bottom, footer_top;
  HWND header_window, footer_window;
  int32_t text_bottom;
  int32_t first_footnote, last_footnote;
};

// True when the section of entry `index` (1-based) of the block, beginning away from the
// document start, begins on a new page: its own 0x200, or a continuous section after one of
// another page size or of more than one column.
bool SectionBeginsNewPage(const CTextBlock* block, uint16_t index);

// The column's edges (1-based column; 0 or beyond the count: kErrorBadColumn) of a page-view
// section: column and band left and right, in twips from the page's left edge.
[[nodiscard]] ErrorCode GetColumnEdges(const SectionFormat& format, int column, int32_t* column_left,
                                       int32_t* column_right, int32_t* band_left, int32_t* band_right);

// The geometry of the position; parts are kGeometry* bits; line_index is the block's
// 1-based line (0: a line of the previous block); column 0 with kGeometryColumnFromLine.
[[nodiscard]] ErrorCode GetSectionGeometry(const CEditorInstance* instance, const CTextBlock* block, int offset,
                                           int length, uint32_t parts, int32_t line_index, int column,
                                           SectionGeometry* out);

// The geometry (both parts, column from the line) of the page and column at a document y:
// the line there, moved back to its page's first line; at or below that page's next-page
// top, the next page's first line. The block of that line (its 1-based index in
// *line_index), or null with *error set.
CTextBlock* GetSectionGeometryAtY(const CEditorInstance* instance, int32_t y, int32_t* line_index,
                                  SectionGeometry* out, ErrorCode* error);
[[nodiscard]] ErrorCode QuerySectionGeometryAtY(const CEditorInstance* instance, int32_t y, SectionGeometry* out);

// The page frame of a geometry: its rectangle and its four line widths (left, top, right,
// bottom). A width below one device pixel becomes one pixel, a larger one whole pixels; a
// side without a line keeps width 0. With to_device the rectangle (its y less the vertical
// scroll position) and widths are in device units of the DC's current mapping; otherwise
// the rectangle is in twips with y relative to the page top.
void SectionGeometryToDevice(const CEditorInstance* instance, const SectionGeometry& geometry, HDC dc,
                             bool to_device, RECT* frame, int32_t widths[4]);

// The first block holding an entry of section n (1-based, document-wide), with that entry's
// 0-based index and 0-based start offset; null when the document has no section n (*error
// 0) or a block lacks its section array (*error kErrorGeometryNoSections).
CTextBlock* FindSection(const CEditorInstance* instance, int section, uint16_t* entry_index, int* start_offset,
                        ErrorCode* error);

}  // namespace qd
