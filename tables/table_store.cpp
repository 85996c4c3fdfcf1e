// The table store and the cell-format store over their SharedIdTables.
#include "tables/table_store.h"

#include "store/shared_id_table.h"
#include "tables/cell_format.h"

namespace qd {
namespace {

constexpr ErrorCode kStoreFull = 0x1C81;  // QDERR_TABLE_STORE_FULL

// Process tables: reached only on the editor thread inside the message road's critical section.
SharedIdTable& TableParts() {
  static SharedIdTable parts(sizeof(TableInfo));
  return parts;
}
SharedIdTable& CellFormats() {
  static SharedIdTable formats(kCellFormatRecordSize);
  return formats;
}

// Widened to 32 bits first: 300 rows of 300 columns are 90000 cells, more than 16 bits hold.
int32_t CellsOf(const TableInfo& info) { return int32_t{info.rows} * info.columns; }

}  // namespace

// A part's reference count stands for its cells, so a new record of 3 rows and 4 columns starts at
// 12. Results above 0xFFFF are errors and go back to the caller unchanged; smaller ones are the
// handle.
uint32_t AddTableRecord(const TableInfo& info) {
  // The lowest free handle is above the last one only when every lower one is taken.
  if (TableParts().count() >= kMaxTableHandle) return MakeResult(kStoreFull, 0);
  const uint32_t result = TableParts().Intern(&info, kInternAlwaysNew);
  if (result > 0xFFFF) return result;
  TableParts().SetReferenceCount(static_cast<uint16_t>(result), CellsOf(info));
  return result;
}

bool GetTableRecord(int16_t handle, TableInfo* info) {
  return handle > 0 && TableParts().Read(static_cast<uint16_t>(handle), info);
}

// Also resets the reference count to rows times columns; WriteTableInfo changes the record and
// leaves the count as it is.
bool SetTableRecord(int16_t handle, const TableInfo& info) {
  if (handle <= 0 || !TableParts().Write(static_cast<uint16_t>(handle), &info)) return false;
  TableParts().SetReferenceCount(static_cast<uint16_t>(handle), CellsOf(info));
  return true;
}

bool WriteTableInfo(int16_t handle, const TableInfo& info) {
  return handle > 0 && TableParts().Write(static_cast<uint16_t>(handle), &info);
}

int16_t GetTableUserId(int16_t handle) {
  TableInfo info{};
  return GetTableRecord(handle, &info) ? info.user_id : 0;
}

// A non-zero user_id wins and handle is then ignored; the first record in store order that carries
// it is returned. With user_id 0 the handle is merely checked, and the answer is 0 when it has no
// record.
int16_t FindTableHandle(int16_t user_id, int16_t handle) {
  if (user_id != 0) {
    for (uint16_t i = 0; i < TableParts().count(); ++i) {
      const auto h = static_cast<int16_t>(TableParts().IdAt(i));
      if (GetTableUserId(h) == user_id) return h;
    }
    return 0;
  }
  TableInfo info{};
  return handle != 0 && GetTableRecord(handle, &info) ? handle : 0;
}

ErrorCode ReleaseTableRecord(int16_t handle, bool delete_part) {
  TableInfo info{};
  // Record and count are read before Release, because the name pointer and the old count are
  // needed once the record may be gone.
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
    // One reference has just gone and only full rows count: the first cell released from 12 in 4
    // columns gives 11 / 4 = 2 rows.
    const int32_t rows = (before - 1) / info.columns;
    info.rows = static_cast<uint16_t>(rows > 0xFFFF ? 0xFFFF : rows);
    (void)TableParts().Write(static_cast<uint16_t>(handle), &info);
  }
  return kOk;
}

int32_t TableCellCount(int16_t handle) { return TableParts().ReferenceCount(static_cast<uint16_t>(handle)); }
uint16_t TableStoreCount() { return TableParts().count(); }
int16_t TableHandleAt(uint16_t index) { return static_cast<int16_t>(TableParts().IdAt(index)); }

ErrorCode ReleaseCellFormat(int16_t format_id) {
  return CellFormats().Release(static_cast<uint16_t>(format_id), false);
}

uint32_t InternCellFormat(const void* format) { return CellFormats().Intern(format, kInternByContents); }

bool GetCellFormat(int16_t format_id, CellFormat* format) {
  return CellFormats().Read(static_cast<uint16_t>(format_id), format);
}

int32_t CellFormatReferences(int16_t format_id) {
  return CellFormats().ReferenceCount(static_cast<uint16_t>(format_id));
}
uint16_t CellFormatCount() { return CellFormats().count(); }

void ResetTableStores() {
  // Parts go one at a time through ReleaseTableRecord so that their names are deleted. The entry
  // at index 0 is taken each time, and a failed release ends the loop, which could otherwise
  // repeat forever.
  while (TableParts().count() > 0) {
    const auto handle = static_cast<int16_t>(TableParts().IdAt(0));
    if (handle == 0 || ReleaseTableRecord(handle, true) != kOk) break;
  }
  TableParts().Clear();
  CellFormats().Clear();
}

uint32_t TableAnswer(int16_t handle) {
  // The user id fills the high word: 5 gives 0x00050000, and the public handle is combined with
  // it.
  return (uint32_t{static_cast<uint16_t>(GetTableUserId(handle))} << 16) | PublicHandle(handle);
}

}  // namespace qd
