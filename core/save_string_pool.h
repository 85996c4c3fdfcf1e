// SaveStringPool: a counted pool of owned UTF-16 strings, sorted by id.
//
// Ids run from 1 to 65535, entries are sorted by ascending id, count + spare <= capacity, no
// two entries hold equal texts, and every entry owns its text (new[]). The spare slots behind
// the entries keep the texts of a cleared pool, so that filling it again rarely allocates.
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
  uint16_t spare = 0;  // slots count .. count + spare - 1 hold texts that are no entry's
};

// The id of the text: an equal text raises its entry's count, a new one takes the lowest free
// id. 0 when memory runs out or every id is taken (the pool is then unchanged).
uint16_t AddPoolString(SaveStringPool* pool, const WCHAR* text);
// The id of an entry equal to the text, 0 when none.
uint16_t FindPoolText(const SaveStringPool* pool, const WCHAR* text);
// Frees every entry and the array; the pool is empty afterwards.
void FreeStringPool(SaveStringPool* pool);
// Empties the pool, keeping its array and texts for the strings added next.
void ClearStringPool(SaveStringPool* pool);

}  // namespace qd
