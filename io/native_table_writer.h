// The table records of one piece: which cells the piece holds, their TableGridRecords and
// GridCellRecords, the distinct cell formats, and where in the PieceFormatRecord they go.
//
// Planned while the record is measured (the table names and cell strings are pooled then),
// written afterwards exactly as planned. A table's cells in a piece are whole rows, or fewer
// than one row: the cells of a last, partial row (and the tables nested in them) are left
// out and their text goes as paragraphs, so every head's rows x columns is its cell count.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "io/native_image_buffer.h"
#include "io/native_records.h"
#include "io/native_table_records.h"

namespace qd {

struct CTextBlock;
struct SaveStringPool;

namespace save_option {
inline constexpr uint32_t kNestedTablesApart = 0x400;
}  // namespace save_option

namespace save_error {
inline constexpr ErrorCode kCellArrayLock = 8924;
inline constexpr ErrorCode kUnknownTable = 13003;
inline constexpr ErrorCode kUnknownCellFormat = 13004;
inline constexpr ErrorCode kTablePositions = 4829;
inline constexpr ErrorCode kTableOther = 4827;
}  // namespace save_error

struct PlannedTable {
  TableGridHead head;
  bool nested;  // its first cell lies in another table's cell
  std::vector<GridCellRecord> cells;
  std::vector<GridCellExtension> extensions;
};

struct TableRecordPlan {
  std::vector<PlannedTable> tables;  // in the order of their first cells
  std::vector<int16_t> format_ids;
  std::vector<CellFormatRecord> formats;
  std::vector<CellFormatExtension> format_extensions;
  bool in_table_block = false;   // flag 0x800: a cell is covered or has a formula, number format or value type
  bool grid_extensions = false;  // flags2 0x1
  bool nested_apart = false;     // flag 0x20

  void Reset() {
    tables.clear();
    format_ids.clear();
    formats.clear();
    format_extensions.clear();
    in_table_block = grid_extensions = nested_apart = false;
  }
  bool empty() const { return tables.empty(); }
};

// Plans the tables of the 1-based positions first..last of the block (whole: the range is
// the whole block); nothing for an empty range.
[[nodiscard]] ErrorCode PlanTableRecords(const CTextBlock& block, uint32_t first, uint32_t last, bool whole,
                                         uint32_t options, SaveStringPool* pool, TableRecordPlan* plan);
// Character positions as byte positions of 8-bit text (offsets as WriteBlockRecords has them).
void TablePositionsToBytes(const uint32_t* offsets, TableRecordPlan* plan);

// The head's NT and NCF, the flag bits, and every byte the tables add to the record.
uint16_t BaseTableCount(const TableRecordPlan& plan);
uint16_t TableFlags(const TableRecordPlan& plan);
uint16_t TableFlags2(const TableRecordPlan& plan);
uint64_t TableRecordBytes(const TableRecordPlan& plan);

// The parts of the record, each at its place: the base tables and the cell formats (after
// the paragraph formats); the flag-0x20 block (after the paragraph extensions); the cell
// format extensions and the flag-0x800 block (after the string block); the grid cell
// extensions (right behind the flags2 word).
void WriteBaseTableRecords(const TableRecordPlan& plan, RecordWriter* w);
void WriteNestedTableBlock(const TableRecordPlan& plan, RecordWriter* w);
void WriteTableBlocks(const TableRecordPlan& plan, RecordWriter* w);
void WriteGridCellExtensions(const TableRecordPlan& plan, RecordWriter* w);

}  // namespace qd
