// LineFormatRecord: the line being laid out or painted. Line breaking fills it, the line
// table stores and reloads it, the painters, the caret locator and the highlighter read it.
//
// x values are twips from the left edge of the layout area, y values document twips. The
// character positions are 0-based offsets into the block's text (never pointers, so that
// nothing dangles when the text array moves between passes).
#pragma once

#include <cstdint>

namespace qd {

// Alignment in the top two bits of alignment_and_hidden, as in the paragraph format.
constexpr uint16_t kAlignLeft = 0x0000;
constexpr uint16_t kAlignRight = 0x4000;
constexpr uint16_t kAlignCentre = 0x8000;
constexpr uint16_t kAlignJustify = 0xC000;
constexpr uint16_t kAlignMask = 0xC000;
constexpr uint16_t kHiddenCountMask = 0x0FFF;

// Working bits 26..31 of LineFormatRecord::flags; never stored in a LineEntry.
constexpr uint32_t kLineStoredFlagsMask = 0x03FFFFFF;
constexpr uint32_t kWorkPlaceObjectWindows = 0x4000000;
constexpr uint32_t kWorkRelaidAfterBreakMove = 0x8000000;
constexpr uint32_t kWorkCheckBreakRules = 0x40000000;
constexpr uint32_t kWorkDoNotPaint = 0x80000000;

struct LineFormatRecord {
  uint32_t line_index;  // 1-based in the block
  int16_t page;
  int16_t page_shown;   // page in section
  int16_t column;
  int32_t text_start;
  int32_t indent_start;
  int32_t box_left;
  int32_t box_right;
  int32_t cell_text_left;
  int32_t cell_text_right;
  int32_t text_area_left;   // stored as i16 in the entry (see LineEntry)
  int32_t text_area_right;
  int32_t unaligned_text_start;
  int32_t top;          // document y
  int32_t text_top;     // document y of the text band
  int32_t bottom;       // document y = top + line height
  int32_t paint_bottom;
  int16_t header_extent;
  int16_t footer_extent;
  int32_t row_reference;
  uint32_t cell_flags;
  uint16_t band_top_offset;
  uint16_t band_bottom_gap;
  uint16_t object_extension;
  uint16_t cell_extension;  // extra height a cell's minimum height gave the line
  uint16_t table_position;
  uint16_t keep_range_end;
  uint16_t text_height;
  int32_t text_width;
  uint16_t measured_width;  // 0xFFFF when larger
  uint16_t end_mark_width;
  uint16_t first_run;       // 1-based
  uint16_t last_run;
  uint16_t paragraph;       // 1-based
  int16_t ascent;
  uint16_t alignment_and_hidden;
  uint32_t flags;
  uint16_t used_tab_stops;
  uint16_t first_char;
  int32_t line_start;       // offset of the line's first character
  int32_t line_end;         // offset of the character that ends the line, or just past the text
  int32_t first_shown;
  int32_t end_of_shown;
};

inline int ShownCount(const LineFormatRecord& record) { return record.end_of_shown - record.first_shown; }

}  // namespace qd
