// ObjectInsertRequest: the packed 92-byte record with which a host inserts an object
// (QDM_INSERTOBJECTEX) and reads or changes its attributes (QDM_GET/SETOBJECTATTRIBUTESEX).
//
// It crosses the host interface; integers are little-endian. In a set request each field at
// its keep-value leaves the object's value as it is (InitObjectInsertRecord fills them all).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ObjectInsertRequest {
  uint16_t version;          // the writer's interface version; 3405
  uint16_t insertion_mode;   // 0..3; 0xFFFF keep
  int32_t text_position;     // 0-based insertion position, -1 the current one
  int32_t x;                 // twips (x offset when paragraph-anchored); 0x7FFFFFFF keep
  int32_t y;                 // likewise
  int32_t width;             // twips, unscaled; 0 keep
  int32_t height;            // 0 keep
  uint16_t horizontal_scale;  // percent; 0 keep
  uint16_t vertical_scale;    // 0 keep
  int32_t distance_left;     // twips; -1 keep
  int32_t distance_top;
  int32_t distance_right;
  int32_t distance_bottom;
  uint32_t flags;
  void* data;
  uint32_t data_length;
  uint32_t data_format;
  void* second_data;
  uint16_t host_kind;
  int32_t z_order;           // 0 keep
  uint16_t transparency;     // text frames 0..255; 0xFFFF keep
  uint16_t object_bits;
  uint32_t image_option;
  uint8_t reserved[6];
};
#pragma pack(pop)

static_assert(sizeof(ObjectInsertRequest) == 92);
static_assert(offsetof(ObjectInsertRequest, insertion_mode) == 2);
static_assert(offsetof(ObjectInsertRequest, text_position) == 4);
static_assert(offsetof(ObjectInsertRequest, x) == 8);
static_assert(offsetof(ObjectInsertRequest, y) == 12);
static_assert(offsetof(ObjectInsertRequest, width) == 16);
static_assert(offsetof(ObjectInsertRequest, height) == 20);
static_assert(offsetof(ObjectInsertRequest, horizontal_scale) == 24);
static_assert(offsetof(ObjectInsertRequest, vertical_scale) == 26);
static_assert(offsetof(ObjectInsertRequest, distance_left) == 28);
static_assert(offsetof(ObjectInsertRequest, distance_bottom) == 40);
static_assert(offsetof(ObjectInsertRequest, flags) == 44);
static_assert(offsetof(ObjectInsertRequest, data) == 48);
static_assert(offsetof(ObjectInsertRequest, data_length) == 56);
static_assert(offsetof(ObjectInsertRequest, data_format) == 60);
static_assert(offsetof(ObjectInsertRequest, second_data) == 64);
static_assert(offsetof(ObjectInsertRequest, host_kind) == 72);
static_assert(offsetof(ObjectInsertRequest, z_order) == 74);
static_assert(offsetof(ObjectInsertRequest, transparency) == 78);
static_assert(offsetof(ObjectInsertRequest, object_bits) == 80);
static_assert(offsetof(ObjectInsertRequest, image_option) == 82);
static_assert(offsetof(ObjectInsertRequest, reserved) == 86);

}  // namespace qd
