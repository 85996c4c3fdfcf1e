// ObjectInsertRequest: the packed 92-byte record with which a host inserts an object
// (QDM_INSERTOBJECTEX) and reads or changes its attributes (QDM_GET/SETOBJECTATTRIBUTESEX).
//
// It crosses the host interface, so it is defined in the public header; integers are
// little-endian. In a set request each field at its keep-value leaves the object's value as
// it is (InitObjectInsertRecord fills them all).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qd34.h"

namespace qd {

using ::ObjectInsertRequest;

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
static_assert(offsetof(ObjectInsertRequest, data_length) == 56);
static_assert(offsetof(ObjectInsertRequest, data_format) == 60);
static_assert(offsetof(ObjectInsertRequest, second_data) == 64);
static_assert(offsetof(ObjectInsertRequest, transparency) == 78);
static_assert(offsetof(ObjectInsertRequest, object_bits) == 80);
static_assert(offsetof(ObjectInsertRequest, reserved) == 86);

}  // namespace qd
