// TableAttributeRecord: the packed 49-byte record of QDM_GETTABLEATTR, QDM_SETTABLEATTR and
// the table attributes dialog.
//
// It crosses the host interface. Each field's not-set value (InitTableAttributes) means
// "differs" in an answer and "leave" in a request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct TableAttributeRecord {
  uint16_t size;               // 49
  int16_t frame_width;         // twips; -1 not set
  int16_t cell_margin;         // all four margins; -1 not set
  uint32_t background_color;   // 0x80000000 not set
  uint32_t frame_color;        // 0x80000000 not set
  uint8_t vertical_alignment;  // 0 top, 1 centre, 2 bottom; 255 not set
  int16_t minimum_height;      // twips; -1 not set
  uint16_t string_flags;       // 4 returns the common number format
  WCHAR* number_format;        // a wide string on set, a BSTR the caller frees on get
  uint8_t value_type;          // 1 number; 255 not set
  uint16_t error_position;     // out: 1-based position of an error in the number format
  uint8_t reserved[19];
};
#pragma pack(pop)

static_assert(sizeof(TableAttributeRecord) == 49);
static_assert(offsetof(TableAttributeRecord, frame_width) == 2);
static_assert(offsetof(TableAttributeRecord, cell_margin) == 4);
static_assert(offsetof(TableAttributeRecord, background_color) == 6);
static_assert(offsetof(TableAttributeRecord, frame_color) == 10);
static_assert(offsetof(TableAttributeRecord, vertical_alignment) == 14);
static_assert(offsetof(TableAttributeRecord, minimum_height) == 15);
static_assert(offsetof(TableAttributeRecord, string_flags) == 17);
static_assert(offsetof(TableAttributeRecord, number_format) == 19);
static_assert(offsetof(TableAttributeRecord, value_type) == 27);
static_assert(offsetof(TableAttributeRecord, error_position) == 28);
static_assert(offsetof(TableAttributeRecord, reserved) == 30);

}  // namespace qd
