// The table store: one process-wide SharedIdTable entry (TableRecord) per table part, and the
// cell-format store whose ids the cells hold.
//
// A part's cell count is its entry's reference count: rows x columns after AddTableRecord and
// SetTableRecord; each cell that goes releases one, and the rows become count / columns.
// Least form of the table subsystem: what the text store needs to move, split and free cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct TableInfo {
  uint16_t rows;
  uint16_t columns;
  int16_t user_id;
  uint32_t flags;  // 1 new, 2 user id inherited, 4 quiet
  WCHAR* name;     // owned (new[]), freed when the entry goes
};
static_assert(sizeof(TableInfo) == 18);
#pragma pack(pop)

constexpr uint32_t kCellFormatRecordSize = 40;

// A new part (never shared) with cell count rows x columns: the handle, or the error in the
// high word with 0 in the low word.
uint32_t AddTableRecord(const TableInfo& info);
bool GetTableRecord(int16_t handle, TableInfo* info);
bool SetTableRecord(int16_t handle, const TableInfo& info);
// With delete_part the entry goes whatever its count; else one cell is released.
[[nodiscard]] ErrorCode ReleaseTableRecord(int16_t handle, bool delete_part);
int32_t TableCellCount(int16_t handle);
uint16_t TableStoreCount();

// One reference less to a cell format (the cell-format store).
[[nodiscard]] ErrorCode ReleaseCellFormat(int16_t format_id);
// Interns a 40-byte cell format; the id or the error in the high word.
uint32_t InternCellFormat(const void* format);
int32_t CellFormatReferences(int16_t format_id);

}  // namespace qd
