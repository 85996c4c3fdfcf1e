// StyleDescription: the packed 206-byte record of QDM_GETSTYLE, QDM_MODIFYSTYLE and
// QDM_CREATESTYLE, the host's view of one style.
//
// It crosses the host interface. Pointers are host memory on input; on output the BSTRs
// belong to the caller. The paragraph fields (38 to 60, 64 to 116, 128 to 177) count only for
// styles that are not character styles. InitStyleRecord gives every field its not-set value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct ListAttributes;

#pragma pack(push, 1)
struct StyleTabStop {
  uint8_t kind;  // 0 ends the list; kind 5 takes position 0
  int16_t position;
};

struct StyleDescription {
  uint16_t size;  // must be 206
  const WCHAR* name;  // new style's name (create), new name (modify); null keeps the name
  uint16_t kind;      // 0 the parent's kind
  WCHAR* face_name;   // null not set; a BSTR on output
  uint16_t font_size;       // twips; 0 not set
  int32_t font_attributes;  // public write form in, read form out; 0 not set
  uint16_t baseline_kind;   // 2 normal, 4 raised, 8 lowered; 0 not set
  uint16_t baseline_amount;  // twips, at most 960
  uint32_t text_color;        // 0x80000000 not set
  uint32_t background_color;  // 0x80000000 not set
  uint16_t alignment;  // alignment + 1; 0 not set
  int16_t left_indent;  // the five distances in twips: 0x8000 not set
  int16_t right_indent;
  int16_t first_line_indent;
  int16_t space_before;
  int16_t space_after;
  uint16_t proportional_spacing;  // 1..10000; 0 not set
  uint16_t exact_spacing;         // twips 20..32000; 0 not set
  uint32_t frame_flags;           // set/clear pair; 0 not set
  uint16_t frame_line_width;      // 0 not set
  uint16_t frame_distance;        // 0xFFFF not set
  uint8_t reserved1[2];
  StyleTabStop tab_stops[14];
  uint16_t list_kind;  // 1 none, 2 bullets, 4 numbering; 0 not set
  void* list_format;   // a ListLevelFormat in the internal form, or null
  WCHAR* following_style;  // empty not set; a BSTR on output
  uint32_t dropped_given_bits;  // given bits to drop from a character style
  uint32_t paragraph_flags;     // set/clear pair; 0 not set
  ListAttributes* list_attributes;  // a 166-byte record, or null
  uint32_t first_paragraph_color;   // 0x80000000 not set
  uint32_t second_paragraph_color;  // 0x80000000 not set
  WCHAR* parent_name;  // output: a BSTR of the parent's name, or null
  uint16_t parent_kind;      // output
  uint16_t structure_level;  // 0xFFFF not set
  uint32_t effects;          // effect change request in, effects out
  uint8_t tab_leaders[14];   // 15 none
  uint16_t language;         // 0xFFFF not set
  int16_t character_spacing;  // 0x8000 not set
  uint16_t scaling;           // 0xFFFF not set
  uint8_t reserved2[22];
};
#pragma pack(pop)

static_assert(sizeof(StyleTabStop) == 3);
static_assert(sizeof(StyleDescription) == 206);
static_assert(offsetof(StyleDescription, name) == 2);
static_assert(offsetof(StyleDescription, kind) == 10);
static_assert(offsetof(StyleDescription, face_name) == 12);
static_assert(offsetof(StyleDescription, font_size) == 20);
static_assert(offsetof(StyleDescription, font_attributes) == 22);
static_assert(offsetof(StyleDescription, baseline_kind) == 26);
static_assert(offsetof(StyleDescription, baseline_amount) == 28);
static_assert(offsetof(StyleDescription, text_color) == 30);
static_assert(offsetof(StyleDescription, background_color) == 34);
static_assert(offsetof(StyleDescription, alignment) == 38);
static_assert(offsetof(StyleDescription, left_indent) == 40);
static_assert(offsetof(StyleDescription, proportional_spacing) == 50);
static_assert(offsetof(StyleDescription, exact_spacing) == 52);
static_assert(offsetof(StyleDescription, frame_flags) == 54);
static_assert(offsetof(StyleDescription, frame_line_width) == 58);
static_assert(offsetof(StyleDescription, frame_distance) == 60);
static_assert(offsetof(StyleDescription, tab_stops) == 64);
static_assert(offsetof(StyleDescription, list_kind) == 106);
static_assert(offsetof(StyleDescription, list_format) == 108);
static_assert(offsetof(StyleDescription, following_style) == 116);
static_assert(offsetof(StyleDescription, dropped_given_bits) == 124);
static_assert(offsetof(StyleDescription, paragraph_flags) == 128);
static_assert(offsetof(StyleDescription, list_attributes) == 132);
static_assert(offsetof(StyleDescription, first_paragraph_color) == 140);
static_assert(offsetof(StyleDescription, second_paragraph_color) == 144);
static_assert(offsetof(StyleDescription, parent_name) == 148);
static_assert(offsetof(StyleDescription, parent_kind) == 156);
static_assert(offsetof(StyleDescription, structure_level) == 158);
static_assert(offsetof(StyleDescription, effects) == 160);
static_assert(offsetof(StyleDescription, tab_leaders) == 164);
static_assert(offsetof(StyleDescription, language) == 178);
static_assert(offsetof(StyleDescription, character_spacing) == 180);
static_assert(offsetof(StyleDescription, scaling) == 182);
static_assert(offsetof(StyleDescription, reserved2) == 184);

}  // namespace qd
