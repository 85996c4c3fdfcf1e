// The table step of applying a piece's record: its TableGridRecords become table parts in
// the table store and cell records in the block.
//
// Each table is checked before anything of it is made: one whose cells do not fit the text
// or name a cell format the piece lacks is left out (its text stays paragraphs) and its
// error reaches the host deferred; the tables that are made must then nest and follow each
// other as a block's cells do, else the step refuses them all (16-bit check codes). All
// reads are bounded by the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "io/native_block_records.h"

namespace qd {

namespace read_option {
inline constexpr uint32_t kNewTables = 0x100;
inline constexpr uint32_t kCellsDeep = 0x20000;
}  // namespace read_option

// A list of TableGridRecords in a record: its bytes (from the first record to the end of the
// record) and its count.
struct TableList {
  const uint8_t* tables;
  size_t available;
  uint32_t count;
};

// One list of the main tables, each followed by the nested tables that start inside it; a
// nested table that starts beyond every main table goes after the last one. *merged holds
// the records; the result counts them.
uint32_t MergeNestedTableRecords(const TableList& main, const TableList& nested, std::vector<uint8_t>* merged);

// The table step of ReadBlockRecords for the text of length characters just inserted at
// the offset; 0 or the error that ended it.
[[nodiscard]] ErrorCode ApplyTableRecords(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                          const PieceRecordView& record, uint32_t options);

}  // namespace qd
