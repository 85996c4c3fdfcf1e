// The per-window field data table, as the text store and the native format reach it.
//
// One entry per field id that has data, in insertion order, at most one per id: the host
// value and host data block, the type kind with its value and data block, the extra block of
// that type, and the field's name (only fields of types 1, 2 and 14..17 have names). Every
// block is movable memory owned by its entry; the table is the instance's field_data handle
// (movable memory) with field_data_count entries. An entry marked for deletion still answers
// until the purge after the message; adding data to it clears it first.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Not packed: the entry lives only in memory, and its handles are reached by address.
struct FieldDataEntry {
  uint16_t field_id;
  uint16_t state;  // kFieldDeleteAfterMessage, kFieldChanged
  uint8_t has_host_data;  // the host value or the host block is set
  uint8_t type_kind;  // the field type of the type data; 0 none
  int32_t host_value;
  int32_t type_value;
  uint32_t host_size;
  HGLOBAL host_data;
  uint32_t type_size;
  HGLOBAL type_data;
  uint32_t extra_size;
  HGLOBAL extra_data;
  HGLOBAL name;  // zero-terminated UTF-16
};

constexpr uint16_t kFieldDeleteAfterMessage = 1;
constexpr uint16_t kFieldChanged = 2;

// DeleteFieldData's what bits.
constexpr uint32_t kFieldDataHost = 0x1;
constexpr uint32_t kFieldDataType = 0x2;  // type and extra blocks, name and kind
constexpr uint32_t kFieldDataMarkOnly = 0x100;

// ReplaceFieldDataBlock's which.
constexpr int kFieldBlockHost = 1;
constexpr int kFieldBlockType = 2;
constexpr int kFieldBlockExtra = 4;  // any other value

constexpr ErrorCode kErrorFieldDataMismatch = 0xA0C0;  // size and data pointer disagree
constexpr ErrorCode kErrorFieldDataGrow = 0x10C1;
constexpr ErrorCode kErrorFieldDataLock = 0x20C2;
constexpr ErrorCode kErrorFieldDataExists = 0x30C3;  // the addressed block holds data already
constexpr ErrorCode kErrorFieldDataCopy = 0x10C4;
constexpr ErrorCode kErrorFieldBlockMismatch = 0xA0C8;
constexpr ErrorCode kErrorFieldBlockNoTable = 0x30C9;
constexpr ErrorCode kErrorFieldBlockLock = 0x20CA;
constexpr ErrorCode kErrorFieldBlockNoEntry = 0x30CB;
constexpr ErrorCode kErrorFieldBlockCopy = 0x10CC;

// Whether any run of the document carries the field id (*type receives the run's type).
bool FieldExists(const CEditorInstance* instance, uint16_t field_id, uint8_t* type);
// what: kFieldDataHost, kFieldDataType, or with kFieldDataMarkOnly only marks the entry for
// deletion after the message. An entry left without data is removed. 0 or an error.
[[nodiscard]] ErrorCode DeleteFieldData(CEditorInstance* instance, uint16_t field_id, uint32_t what);
// Removes the entries marked for deletion; false at the first error.
bool PurgeFieldDataMarks(CEditorInstance* instance);
// Frees every block, name and the table.
void FreeFieldData(CEditorInstance* instance);

// Sets the host data (kind 0) or the type data (kind = the field's type) of a field, adding
// its entry when it has none; the data (size bytes) is copied. Data of that kind already
// there stays: 0 with keep_existing, kErrorFieldDataExists without it.
[[nodiscard]] ErrorCode SetFieldData(CEditorInstance* instance, uint16_t field_id, uint8_t kind, int32_t value,
                                     uint32_t size, const void* data, bool keep_existing);
// Replaces one block of an existing entry (which: kFieldBlockHost, kFieldBlockType with the
// kind, otherwise the extra block, only when kind is the entry's type kind; the value is not
// stored for the extra block).
[[nodiscard]] ErrorCode ReplaceFieldDataBlock(CEditorInstance* instance, uint16_t field_id, uint8_t kind,
                                              int32_t value, uint32_t size, const void* data, int which);
// Replaces the field's name (null or empty removes it); false when the field has no entry
// of a type that has names, or memory ran out.
bool SetFieldName(CEditorInstance* instance, uint16_t field_id, const WCHAR* name);
// The entry of a field (its blocks still owned by the table); false when the table has none.
bool GetFieldDataEntry(const CEditorInstance* instance, uint16_t field_id, FieldDataEntry* entry);
// Whether the entry's host or type data is not empty (value, block or, for type data, name).
inline bool HasHostData(const FieldDataEntry& e) { return e.host_value != 0 || e.host_data != nullptr; }
inline bool HasTypeData(const FieldDataEntry& e) {
  return e.type_kind != 0 && (e.type_value != 0 || e.type_data != nullptr || e.name != nullptr);
}
// Whether fields of the type carry names.
inline bool TypeHasName(uint8_t type) { return type == 1 || type == 2 || (type >= 14 && type <= 17); }

// Sets state bits (kFieldChanged) of the field's entry; false when the field has none.
bool MarkFieldDataState(CEditorInstance* instance, uint16_t field_id, uint16_t bits);
struct ChangedField {
  uint16_t field_id;
  uint8_t type_kind;
};
// The entries marked changed, in table order; their marks are cleared.
std::vector<ChangedField> TakeChangedFieldData(CEditorInstance* instance);
// With a name, the first named field (type 4) whose data is exactly that name; without, the
// first numbered field (type 6) of the number. 0 when none.
uint16_t FindFieldByTypeData(const CEditorInstance* instance, const WCHAR* name, uint32_t number);

// The lowest id from 1 that no run carries and no entry holds.
uint16_t FindFreeFieldId(const CEditorInstance* instance);
// The number of fields: each stretch of runs of one id (across blocks) counts once.
uint16_t CountFields(const CEditorInstance* instance);

}  // namespace qd
