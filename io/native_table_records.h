// The cell-format and grid-cell extensions of a piece's table records, and the converters
// between a CellFormat and its CellFormatRecord with extension.
//
// A CellFormatRecord carries a format's frames, margins, background (its format word),
// alignment, row options (its flags) and minimum height (its format number); the extension
// carries the four frame colours. A record read without extension gets automatic colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/native_records.h"
#include "tables/cell_format.h"

namespace qd {

#pragma pack(push, 1)
struct CellFormatExtension {
  uint32_t reserved;
  uint32_t colors[4];  // left, top, right, bottom
  uint8_t reserved2[32];
};
static_assert(sizeof(CellFormatExtension) == 52);
static_assert(offsetof(CellFormatExtension, colors) == 4 && offsetof(CellFormatExtension, reserved2) == 20);

struct GridCellExtension {
  uint16_t formula_id;
  uint16_t number_format_id;
  uint8_t value_type;
  uint8_t reserved[15];
};
static_assert(sizeof(GridCellExtension) == 20);
static_assert(offsetof(GridCellExtension, number_format_id) == 2 && offsetof(GridCellExtension, value_type) == 4);
#pragma pack(pop)

void PackTableCellRecord(const CellFormat& format, CellFormatRecord* record, CellFormatExtension* extension);
// extension may be null.
void UnpackCellFormatRecord(const CellFormatRecord& record, const CellFormatExtension* extension, CellFormat* format);

}  // namespace qd
