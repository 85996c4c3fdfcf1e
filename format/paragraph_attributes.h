// ParagraphAttributes: the packed 128-byte paragraph attribute record, the merged answer of
// the paragraph get road and the value record of the paragraph dialog and QDM_SETPARAFORMAT.
//
// It crosses the host interface. Flag words travel as set/clear pairs: the low half holds
// bits set everywhere (to set), the high half bits clear everywhere (to clear); a bit in
// neither half differs. The not-set values mark mixed values in an answer and leave the
// value unchanged in a request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ParagraphAttributes {
  // The dialog header part.
  int16_t language;
  uint8_t header_padding[6];
  HANDLE string_module;  // resource module, or the text callback for language 20000
  HWND owner;
  int32_t hosted;
  int32_t host_setting;
  int32_t resolution;
  int32_t first_page;
  // The values.
  int16_t alignment;  // 0..3; 0x8000 mixed or not set
  uint8_t alignment_padding[2];
  uint32_t paragraph_flags;  // set/clear pair over 0x7FF
  int32_t left_indent;       // the five distances: 0x8000 mixed or not set
  int32_t right_indent;
  int32_t first_line_indent;
  int32_t space_before;
  int32_t space_after;
  int16_t line_spacing;  // 0 mixed or not set
  uint8_t spacing_padding[2];
  uint32_t frame_flags;        // set/clear pair over 0x9F
  int16_t frame_line_width;    // 0 mixed or not set
  int16_t frame_distance;      // -1 mixed or not set
  int32_t largest_left_indent;  // the largest values over the selection (answers only)
  int32_t largest_right_indent;
  int32_t largest_first_line_indent;
  int32_t largest_space_before;
  int32_t largest_space_after;
  RECT text_area;  // widest character, tallest line, available width and height (twips)
  uint32_t frame_line_color;  // 0x80000000 mixed or not set
  uint32_t background_color;  // 0x80000000 mixed or not set
  int16_t structure_level;    // -1 mixed or not set
  uint8_t tail_padding[2];
};
#pragma pack(pop)

static_assert(sizeof(ParagraphAttributes) == 128);
static_assert(offsetof(ParagraphAttributes, string_module) == 8);
static_assert(offsetof(ParagraphAttributes, owner) == 16);
static_assert(offsetof(ParagraphAttributes, hosted) == 24);
static_assert(offsetof(ParagraphAttributes, host_setting) == 28);
static_assert(offsetof(ParagraphAttributes, resolution) == 32);
static_assert(offsetof(ParagraphAttributes, first_page) == 36);
static_assert(offsetof(ParagraphAttributes, alignment) == 40);
static_assert(offsetof(ParagraphAttributes, paragraph_flags) == 44);
static_assert(offsetof(ParagraphAttributes, left_indent) == 48);
static_assert(offsetof(ParagraphAttributes, line_spacing) == 68);
static_assert(offsetof(ParagraphAttributes, frame_flags) == 72);
static_assert(offsetof(ParagraphAttributes, frame_line_width) == 76);
static_assert(offsetof(ParagraphAttributes, frame_distance) == 78);
static_assert(offsetof(ParagraphAttributes, largest_left_indent) == 80);
static_assert(offsetof(ParagraphAttributes, text_area) == 100);
static_assert(offsetof(ParagraphAttributes, frame_line_color) == 116);
static_assert(offsetof(ParagraphAttributes, background_color) == 120);
static_assert(offsetof(ParagraphAttributes, structure_level) == 124);

}  // namespace qd
