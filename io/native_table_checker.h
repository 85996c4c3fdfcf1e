// The checks of a piece's table records: the grid cells of each TableGridRecord against the
// piece's text, cell formats and paragraphs, and the order of all cells together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_probes.h"

namespace qd {

struct TableCheckInput {
  const uint8_t* tables;  // the first TableGridRecord
  size_t available;       // bytes from tables to the record's end
  uint32_t count;
  uint32_t length;          // L
  const PieceView* piece;   // the text, or null
  const uint8_t* cell_formats;
  uint32_t cell_format_count;
  const uint8_t* paragraphs;  // null: no paragraph check
  uint32_t paragraph_count;
};

// 0 or the first fault; *fault its offset from tables.
[[nodiscard]] ErrorCode CheckTableRecords(const TableCheckInput& in, uint64_t* fault);
// The cells of one table: first is the first GridCellRecord.
[[nodiscard]] ErrorCode CheckTableCells(const TableCheckInput& in, const uint8_t* first, uint32_t cells,
                                        uint32_t columns, uint64_t* fault);

}  // namespace qd
