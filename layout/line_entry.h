// LineEntry: one laid-out line of a text block's line table.
//
// A block's table holds line count + 1 records: lines 1..n, then one trailing record (its
// paragraph one past the last line's, its first character the block's length). Vertical
// positions are twips relative to the block's top; the first character is a 0-based offset.
// Horizontal positions are 32-bit: a wide window at a small zoom passes 32767 twips.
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
  int32_t box_left;
  int32_t box_width;
  int32_t text_area_left;
  int32_t text_area_right;
  int32_t unaligned_text_start;
  int32_t indent_start;
  int32_t cell_text_left;
  int32_t cell_text_right;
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
  int32_t text_start;
  int16_t text_top;
  int32_t text_end;
  int16_t height;
  uint16_t hidden_chars;     // trailing record: 1, or 2 when the text overflowed the control
  uint16_t tab_stops_used;
  int32_t row_reference;     // -1 the line before, 0 the block top, k >= 1 line k
  uint32_t flags;
  uint32_t cell_flags;
  int16_t alignment_shift;   // how far a cell's vertical alignment moved the line's text down
  uint16_t cell_extension;   // extra height at a cell's bottom (minimum height)
  uint16_t cell_overflow;    // the part of that extra height cut off below the row
};
static_assert(sizeof(LineEntry) == 104);
#pragma pack(pop)

// Line flags (the low 26 bits are stored from the line-format record).
constexpr uint32_t kLineKeepTogether = 0x1;
constexpr uint32_t kLineBeginsPage = 0x2;
constexpr uint32_t kLineFirstOfParagraph = 0x4;
constexpr uint32_t kLineEndsInWord = 0x8;
constexpr uint32_t kLineListLabel = 0x10;
constexpr uint32_t kLineFramed = 0x20;
constexpr uint32_t kLineRightToLeftFont = 0x40;
constexpr uint32_t kLineParagraphObjects = 0x80;
constexpr uint32_t kLineTextFlow = 0x100;
constexpr uint32_t kLinePageBreakBefore = 0x200;
constexpr uint32_t kLineKeepWithNext = 0x400;
constexpr uint32_t kLineWidowOrphan2 = 0x800;
constexpr uint32_t kLineWidowOrphan3 = 0x1000;
constexpr uint32_t kLineWidowOrphan4 = 0x2000;
constexpr uint32_t kLineWidowOrphanMask = 0x3800;
constexpr uint32_t kLineBeginsSection = 0x4000;
constexpr uint32_t kLineOptionalHyphen = 0x8000;
constexpr uint32_t kLinePushedBelowObject = 0x10000;
constexpr uint32_t kLineOnColumnPage = 0x20000;
constexpr uint32_t kLineBeginsColumn = 0x40000;
constexpr uint32_t kLineColumnSeparator = 0x80000;
constexpr uint32_t kLineRepeatedHeaderRow = 0x100000;
constexpr uint32_t kLineHoldsObjects = 0x200000;
constexpr uint32_t kLineRestartsNumbering = 0x400000;
constexpr uint32_t kLineRightToLeft = 0x800000;
constexpr uint32_t kLineHyphenated = 0x1000000;
constexpr uint32_t kLineBackground = 0x2000000;
constexpr uint32_t kLineNotLaidOut = 0x20000000;

// Cell flags.
constexpr uint32_t kCellLine = 0x1;
constexpr uint32_t kCellRowFirstLine = 0x4;
constexpr uint32_t kCellRowEnd = 0x8;
constexpr uint32_t kCellBegins = 0x10;
constexpr uint32_t kCellEnds = 0x20;
constexpr uint32_t kCellFirstOfRow = 0x40;
constexpr uint32_t kCellLastOfRow = 0x80;
constexpr uint32_t kCellRowStartMoved = 0x1000;
constexpr uint32_t kCellRowEndKept = 0x2000;
constexpr uint32_t kCellPendingSpacing = 0x4000;
constexpr uint32_t kCellSpacingIncluded = 0x20000;
constexpr uint32_t kCellReachesRight = 0x40000;
constexpr uint32_t kCellReachesLeft = 0x80000;
constexpr uint32_t kCellBreakMoved = 0x200000;

// Trailing record's hidden-characters value.
constexpr uint16_t kTrailingNormal = 1;
constexpr uint16_t kTrailingTextCut = 2;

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

// A new paragraph's line as an edit makes it: where the model line stands, not laid out.
inline LineEntry MakeLineLike(const LineEntry& model, uint16_t paragraph) {
  LineEntry line = MakeFreshLine();
  line.page = model.page;
  line.page_in_section = model.page_in_section;
  line.column = model.column;
  line.top = model.top;
  line.first_char = model.first_char;
  line.paragraph = paragraph;
  line.flags = kLineNotLaidOut;
  return line;
}

}  // namespace qd
