// CellRecord: one table cell whose text lies in a text block.
//
// A block's cells are in text order of their first position; a nested table's cells follow
// the enclosing cell. first = last + 1 marks a placeholder without characters. The record
// owns one reference to its cell format, one cell of its table part and its strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct CellRecord {
  int16_t table_handle;
  int16_t format_id;
  uint16_t first;  // 1-based first character
  uint16_t last;   // 1-based cell-end mark
  int32_t x;
  int32_t width;
  uint16_t merge_flags;  // kCoveredFromLeft, kCoveredFromAbove, kMergedRight
  WCHAR* cell_string;
  WCHAR* formula;
  WCHAR* number_format;
  HGLOBAL input_cells;
  int32_t* dependents;
  uint8_t value_type;
  uint8_t formula_status;
  uint8_t formula_flags;
};
static_assert(sizeof(CellRecord) == 61);
static_assert(offsetof(CellRecord, merge_flags) == 16 && offsetof(CellRecord, cell_string) == 18);
#pragma pack(pop)

constexpr uint16_t kCoveredFromLeft = 1;
constexpr uint16_t kCoveredFromAbove = 2;
constexpr uint16_t kMergedRight = 4;

}  // namespace qd
