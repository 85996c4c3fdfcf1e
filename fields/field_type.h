// A field's type and host data as written to its runs and its data entry.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;

constexpr uint16_t kErrorTypeDataWithoutSize = 0xA0CD;
constexpr uint16_t kErrorTypeZeroWithData = 0xA0CE;
constexpr uint16_t kErrorTypeDataMissing = 0xA0CF;

// Page-number values as stored: format 0 becomes 3, first number 0 becomes 1.
uint32_t NormalisePageNumberValue(uint8_t type, uint32_t value);
// The error SetFieldType would answer for the type and its data, 0 when they fit.
uint16_t CheckFieldType(uint8_t type, uint32_t value, uint32_t size, const void* data);
// 1 or 0 in the low word, an error code in the high word.
uint32_t SetFieldType(CEditorInstance* instance, uint16_t field_id, uint8_t type, uint32_t value, uint32_t size,
                      const void* data);
// 1 or 0 in the low word, an error code in the high word; queues the content notice.
uint32_t SetFieldHostData(CEditorInstance* instance, uint16_t field_id, int32_t value, uint32_t size,
                          const void* data);

}  // namespace qd
