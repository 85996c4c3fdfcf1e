// The table store: one process-wide SharedIdTable entry (TableRecord) per table part, and the
// cell-format store whose ids the cells hold.
//
// A part's cell count is its entry's reference count: rows x columns after AddTableRecord and
// SetTableRecord; each cell that goes releases one, and the rows become count / columns.
// Store handles run from 1 to kMaxTableHandle, so that every public handle (handle + 0x7FFF)
// stays at or below 0xFFFE. Cell formats are shared: equal formats hold one entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CellFormat;

#pragma pack(push, 1)
struct TableInfo {
  uint16_t rows;
  uint16_t columns;
  int16_t user_id;
  uint32_t flags;  // kTableNew, kTableUserIdInherited, kTableQuiet
  WCHAR* name;     // owned (new[]), freed when the entry goes
};
static_assert(sizeof(TableInfo) == 18);
#pragma pack(pop)

constexpr uint32_t kTableNew = 1;
constexpr uint32_t kTableUserIdInherited = 2;
constexpr uint32_t kTableQuiet = 4;

constexpr int16_t kMaxTableHandle = 32767;
constexpr uint32_t kPublicHandleBias = 0x7FFF;
constexpr int16_t kMinUserId = 10;

constexpr uint32_t kCellFormatRecordSize = 40;

// A new part (never shared) with cell count rows x columns: the handle, or the error in the
// high word with 0 in the low word.
uint32_t AddTableRecord(const TableInfo& info);
bool GetTableRecord(int16_t handle, TableInfo* info);
bool SetTableRecord(int16_t handle, const TableInfo& info);
// Writes the information back without touching the cell count (ids, names, flags).
bool WriteTableInfo(int16_t handle, const TableInfo& info);
// 0 when the store is empty or the handle absent.
int16_t GetTableUserId(int16_t handle);
// With a user id the lowest handle carrying it; else the handle itself when it exists; 0.
int16_t FindTableHandle(int16_t user_id, int16_t handle);
// With delete_part the entry goes whatever its count; else one cell is released.
[[nodiscard]] ErrorCode ReleaseTableRecord(int16_t handle, bool delete_part);
int32_t TableCellCount(int16_t handle);
uint16_t TableStoreCount();
// The handle of the 0-based entry in handle order; 0 beyond the count.
int16_t TableHandleAt(uint16_t index);

// One reference less to a cell format (the cell-format store).
[[nodiscard]] ErrorCode ReleaseCellFormat(int16_t format_id);
// Interns a 40-byte cell format; the id or the error in the high word.
uint32_t InternCellFormat(const void* format);
bool GetCellFormat(int16_t format_id, CellFormat* format);
int32_t CellFormatReferences(int16_t format_id);
uint16_t CellFormatCount();

// Empties both stores, names included (module shut-down and tests).
void ResetTableStores();

// Public handles and table answers at the interface.
constexpr bool IsPublicHandle(uint32_t id) { return (id & 0x8000) != 0 && (id & 0xFFFF) != 0xFFFF; }
constexpr uint16_t PublicHandle(int16_t handle) { return static_cast<uint16_t>(handle + kPublicHandleBias); }
constexpr int16_t StoreHandle(uint32_t public_handle) {
  return static_cast<int16_t>((public_handle & 0xFFFF) - kPublicHandleBias);
}
uint32_t TableAnswer(int16_t handle);

}  // namespace qd
