// CharFormatRecord: the packed record with which a host, the font and language dialogs and
// their undo data set every character attribute at once (QDM_SETCHARFORMAT).
//
// It crosses the host interface, so the layout is byte for byte fixed. A field at its
// not-set value (InitCharFormatRecord) asks to change nothing; the size field is not checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct CharFormatRecord {
  uint16_t size;              // 108
  uint16_t font_size;         // twips; 0 not set
  WCHAR face_name[32];        // zero-terminated; empty not set
  int32_t font_attributes;    // public write form of the attribute word; 0 not set
  int16_t baseline_offset;    // twips; 0x8000 not set
  uint32_t text_color;        // 0x80000000 not set
  uint32_t background_color;  // 0x80000000 not set
  uint16_t language;          // 0xFFFF not set
  int32_t effect_request;     // grouped effect change; 0 not set
  int16_t character_spacing;  // twips; 0x8000 not set
  uint16_t scaling;           // percent; 0xFFFF not set
  uint8_t reserved[16];
};
#pragma pack(pop)

static_assert(sizeof(CharFormatRecord) == 108);
static_assert(offsetof(CharFormatRecord, font_size) == 2);
static_assert(offsetof(CharFormatRecord, face_name) == 4);
static_assert(offsetof(CharFormatRecord, font_attributes) == 68);
static_assert(offsetof(CharFormatRecord, baseline_offset) == 72);
static_assert(offsetof(CharFormatRecord, text_color) == 74);
static_assert(offsetof(CharFormatRecord, background_color) == 78);
static_assert(offsetof(CharFormatRecord, language) == 82);
static_assert(offsetof(CharFormatRecord, effect_request) == 84);
static_assert(offsetof(CharFormatRecord, character_spacing) == 88);
static_assert(offsetof(CharFormatRecord, scaling) == 90);
static_assert(offsetof(CharFormatRecord, reserved) == 92);

}  // namespace qd
