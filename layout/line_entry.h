// LineEntry: one laid-out line of a text block's line table.
//
// A block's table holds line count + 1 records: lines 1..n, then one trailing record (its
// paragraph one past the last line's, its first character the block's length). Vertical
// positions are twips relative to the block's top; the first character is a 0-based offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct LineEntry {
  uint16_t paragraph;        // 1-based paragraph entry of the block
  uint16_t first_char;       // 0-based offset of the line's first character
  uint16_t page;
  int16_t page_in_section;
  uint16_t column;
  uint16_t shown_length;
  int16_t box_left;
  int16_t box_width;
  int16_t text_area_left;
  int16_t text_area_right;
  int16_t unaligned_text_start;
  int16_t indent_start;
  int16_t cell_text_left;
  int16_t cell_text_right;
  int16_t measured_width;    // -1 when 0xFFFF or more
  int16_t end_mark_width;
  int32_t top;
  uint16_t text_height;
  uint16_t ascent;
  uint16_t band_top_offset;
  uint16_t band_bottom_gap;
  uint16_t object_extension;
  uint16_t pending_top_spacing;
  uint16_t pending_bottom_spacing;
  int16_t header_extent;
  int16_t footer_extent;
  int16_t text_start;
  int16_t text_top;
  int16_t text_end;
  int16_t height;
  uint16_t hidden_chars;     // trailing record: 1, or 2 when the text overflowed the control
  uint16_t tab_stops_used;
  int32_t row_reference;     // -1 the line before, 0 the block top, k >= 1 line k
  uint32_t flags;
  uint32_t cell_flags;
};
static_assert(sizeof(LineEntry) == 78);
static_assert(offsetof(LineEntry, top) == 32 && offsetof(LineEntry, header_extent) == 50);
static_assert(offsetof(LineEntry, hidden_chars) == 62 && offsetof(LineEntry, row_reference) == 66);
static_assert(offsetof(LineEntry, flags) == 70 && offsetof(LineEntry, cell_flags) == 74);
#pragma pack(pop)

constexpr uint32_t kLineKeepTogether = 0x1;
constexpr uint32_t kLineBeginsPage = 0x2;
constexpr uint32_t kLineFirstOfParagraph = 0x4;
constexpr uint32_t kLineOnColumnPage = 0x20000;
constexpr uint32_t kLineBeginsColumn = 0x40000;
constexpr uint32_t kLineNotLaidOut = 0x20000000;

constexpr uint32_t kCellLine = 0x1;
constexpr uint32_t kCellRowStartMoved = 0x1000;
constexpr uint32_t kCellRowEndKept = 0x2000;

constexpr int32_t kRowReferencePrevious = -1;

// A fresh line of a new block: page 1, page in section 1, column 1, row reference -1.
inline LineEntry MakeFreshLine() {
  LineEntry line{};
  line.page = 1;
  line.page_in_section = 1;
  line.column = 1;
  line.row_reference = kRowReferencePrevious;
  return line;
}

}  // namespace qd
