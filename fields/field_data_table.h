// The per-window field data table, as the text store reaches it.
//
// Least form of the fields subsystem: an entry is a field id with its state bits and the value
// words of its host data and type data (the data blocks themselves are not kept yet); the
// table is the instance's field_data handle (movable memory) with field_data_count entries.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;

#pragma pack(push, 1)
struct FieldDataEntry {
  uint16_t field_id;
  uint16_t state;  // kFieldDeleteAfterMessage, kFieldChanged
  uint8_t has_host_data;
  uint8_t type_kind;  // the field type of the type data; 0 none
  int32_t host_value;
  int32_t type_value;
};
#pragma pack(pop)

constexpr uint16_t kFieldDeleteAfterMessage = 1;
constexpr uint16_t kFieldChanged = 2;
constexpr ErrorCode kErrorFieldDataExists = 0x30C8;  // data of that kind is there already
constexpr ErrorCode kErrorFieldDataMemory = 0x10C9;

// Whether any run of the document carries the field id (*type receives the run's type).
bool FieldExists(const CEditorInstance* instance, uint16_t field_id, uint8_t* type);
// With flag 0x100 only marks the entry for deletion after the message. 0 or an error.
[[nodiscard]] ErrorCode DeleteFieldData(CEditorInstance* instance, uint16_t field_id, uint32_t flags);

// Sets the host data (kind 0) or the type data (kind = the field's type) of a field, adding
// its entry when it has none. Data of that kind already there stays with keep_existing and
// is an error (kErrorFieldDataExists) without it.
[[nodiscard]] ErrorCode SetFieldData(CEditorInstance* instance, uint16_t field_id, uint8_t kind, int32_t value,
                                     bool keep_existing);
// The entry of a field; false when the table has none.
bool GetFieldDataEntry(const CEditorInstance* instance, uint16_t field_id, FieldDataEntry* entry);
// The lowest id from 1 that no run carries and no entry holds.
uint16_t FindFreeFieldId(const CEditorInstance* instance);
// The number of distinct field ids the runs carry.
uint16_t CountFields(const CEditorInstance* instance);

}  // namespace qd
