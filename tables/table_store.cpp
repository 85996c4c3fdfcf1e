// The table store and the cell-format store over their SharedIdTables.
#include "tables/table_store.h"

#include "store/shared_id_table.h"

namespace qd {
namespace {

// Process tables: reached only on the editor thread inside the message road's critical section.
SharedIdTable& TableParts() {
  static SharedIdTable parts(sizeof(TableInfo));
  return parts;
}
SharedIdTable& CellFormats() {
  static SharedIdTable formats(kCellFormatRecordSize);
  return formats;
}

uint16_t CellsOf(const TableInfo& info) {
  const uint32_t cells = uint32_t{info.rows} * info.columns;
  return static_cast<uint16_t>(cells > 0xFFFF ? 0xFFFF : cells);
}

}  // namespace

uint32_t AddTableRecord(const TableInfo& info) {
  const uint32_t result = TableParts().Intern(&info, kInternAlwaysNew);
  if (result > 0xFFFF) return result;
  TableParts().SetReferenceCount(static_cast<uint16_t>(result), CellsOf(info));
  return result;
}

bool GetTableRecord(int16_t handle, TableInfo* info) {
  return TableParts().Read(static_cast<uint16_t>(handle), info);
}

bool SetTableRecord(int16_t handle, const TableInfo& info) {
  if (!TableParts().Write(static_cast<uint16_t>(handle), &info)) return false;
  TableParts().SetReferenceCount(static_cast<uint16_t>(handle), CellsOf(info));
  return true;
}

ErrorCode ReleaseTableRecord(int16_t handle, bool delete_part) {
  TableInfo info{};
  const bool known = GetTableRecord(handle, &info);
  const int32_t before = TableParts().ReferenceCount(static_cast<uint16_t>(handle));
  ErrorCode rc = TableParts().Release(static_cast<uint16_t>(handle), delete_part);
  if (rc != kOk) return rc;
  if (delete_part || before <= 1) {
    if (known) delete[] info.name;
    return kOk;
  }
  // The part survives: its rows follow the cells that are left.
  if (info.columns > 0) {
    const int32_t rows = (before - 1) / info.columns;
    info.rows = static_cast<uint16_t>(rows > 0xFFFF ? 0xFFFF : rows);
    (void)TableParts().Write(static_cast<uint16_t>(handle), &info);
  }
  return kOk;
}

int32_t TableCellCount(int16_t handle) { return TableParts().ReferenceCount(static_cast<uint16_t>(handle)); }
uint16_t TableStoreCount() { return TableParts().count(); }

ErrorCode ReleaseCellFormat(int16_t format_id) {
  return CellFormats().Release(static_cast<uint16_t>(format_id), false);
}

uint32_t InternCellFormat(const void* format) { return CellFormats().Intern(format, kInternByContents); }

int32_t CellFormatReferences(int16_t format_id) {
  return CellFormats().ReferenceCount(static_cast<uint16_t>(format_id));
}

}  // namespace qd
