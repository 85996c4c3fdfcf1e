// The per-window field data table, as the text store reaches it.
//
// Least form of the fields subsystem: an entry is a field id with its state bits; the table
// is the instance's field_data handle (movable memory) with field_data_count entries.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;

#pragma pack(push, 1)
struct FieldDataEntry {
  uint16_t field_id;
  uint16_t state;  // kFieldDeleteAfterMessage, kFieldChanged
};
#pragma pack(pop)

constexpr uint16_t kFieldDeleteAfterMessage = 1;
constexpr uint16_t kFieldChanged = 2;

// Whether any run of the document carries the field id (*type receives the run's type).
bool FieldExists(const CEditorInstance* instance, uint16_t field_id, uint8_t* type);
// With flag 0x100 only marks the entry for deletion after the message. 0 or an error.
[[nodiscard]] ErrorCode DeleteFieldData(CEditorInstance* instance, uint16_t field_id, uint32_t flags);

}  // namespace qd
