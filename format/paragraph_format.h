// ParagraphFormat with its TabStop and ListLevelFormat: the interned format of a paragraph.
//
// Formats are interned in the paragraph-format pool and compared byte for byte there, so a
// format is always built in a zero-filled record (InitDefaultParagraphFormat does that) and
// bytes that carry no value stay zero. The layout is fixed and packed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)

// One tab stop; the same 4 bytes in the format and in the public 56-byte tab set.
struct TabStop {
  uint8_t type;      // 1 left, 2 right, 3 centred, 4 decimal, 5 right-most
  int16_t position;  // twips; kEmptyTabPosition marks an empty stop
  uint8_t leader;    // 0 none; 15 marks differing leaders in an answer
};
static_assert(sizeof(TabStop) == 4);

constexpr int16_t kEmptyTabPosition = 0x7FFF;
constexpr int kTabStopCount = 14;
constexpr int kListFontLength = 32;
constexpr int kListAffixLength = 20;

// The bullet or numbering of a paragraph, and the paragraph's frame colours.
struct ListLevelFormat {
  uint16_t list_flags;     // 0x1 restart, 0x2 continue, 0x4 numbered, 0x8 outline
  int16_t start_number;
  uint16_t bullet_char;
  int16_t bullet_size;     // twips; -1 = the size of the paragraph's text
  WCHAR bullet_font[kListFontLength];
  WCHAR number_prefix[kListAffixLength];  // first character 1 = none
  WCHAR number_suffix[kListAffixLength];  // first character 1 = none
  uint32_t frame_line_color;
  uint32_t background_color;
};
static_assert(sizeof(ListLevelFormat) == 160);
static_assert(offsetof(ListLevelFormat, bullet_font) == 8);
static_assert(offsetof(ListLevelFormat, number_prefix) == 72);
static_assert(offsetof(ListLevelFormat, number_suffix) == 112);
static_assert(offsetof(ListLevelFormat, frame_line_color) == 152);
static_assert(offsetof(ListLevelFormat, background_color) == 156);

struct ParagraphFormat {
  uint16_t flags;  // bits 14-15 alignment (0 left, 1 right, 2 centred, 3 justified); 0-13 flags
  int16_t left_indent;
  int16_t right_indent;
  int16_t first_line_indent;  // relative to the left indent; negative = hanging
  int16_t space_before;
  int16_t space_after;
  int16_t line_spacing;  // 1..10000 percent; with bit 15: 20..32000 twips
  uint16_t frame_flags;
  int16_t frame_line_width;
  int16_t frame_distance;
  TabStop tabs[kTabStopCount];  // ascending; empty stops at kEmptyTabPosition
  uint16_t list_type;           // 1 none, 2 bullet, 3..7 numbering styles
  int16_t list_level;           // 1..10
  uint8_t number_separator;     // 9 tab or 32 space
  ListLevelFormat list_format;
  uint8_t structure_level;  // 0 body text, 1..10 outline level
};
static_assert(sizeof(ParagraphFormat) == 242);
static_assert(offsetof(ParagraphFormat, frame_flags) == 14);
static_assert(offsetof(ParagraphFormat, tabs) == 20);
static_assert(offsetof(ParagraphFormat, list_type) == 76);
static_assert(offsetof(ParagraphFormat, number_separator) == 80);
static_assert(offsetof(ParagraphFormat, list_format) == 81);
static_assert(offsetof(ParagraphFormat, structure_level) == 241);

#pragma pack(pop)

constexpr uint16_t kAlignmentMask = 0xC000;
constexpr int kAlignmentShift = 14;
constexpr uint16_t kParagraphRightToLeft = 0x100;

// Fills a zero-filled default format: left (right and right-to-left with the flag), line
// spacing 100, frame flags 0x20 and width 15, fourteen stops every 1134 twips, no list.
void InitDefaultParagraphFormat(ParagraphFormat* format, bool right_to_left);

}  // namespace qd
