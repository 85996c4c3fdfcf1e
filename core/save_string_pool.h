// SaveStringPool: a counted pool of owned UTF-16 strings, sorted by id.
//
// The least form that the user-name helpers read; the pool's functions (AddPoolString and
// friends) belong to the fields subsystem. Ids run from 1 to 65535, entries are sorted by
// ascending id, count <= capacity, and every entry owns its text (new[]).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct PoolEntry {
  uint16_t id;
  int32_t reference_count;
  WCHAR* text;
};

struct SaveStringPool {
  PoolEntry* entries = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
};

}  // namespace qd
