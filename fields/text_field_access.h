// Text fields found and rewritten by id: the next field of a type filter, a field's type
// data, and replacing the text a field shows while it keeps its format.
//
// A field's type data comes from its entry in the field data table; a field without an entry
// of a type takes the type its runs carry and the value its runs carry (for page-number fields
// the same first-page / numbering pair that the page-number dialog reads), with no data block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

#pragma pack(push, 1)
struct FieldTypeData {
  uint32_t unused;
  uint16_t request_flags;
  uint8_t field_type;
  uint32_t type_value;
  uint32_t data_size;
  const void* source;  // writing: data to copy; reading: null
  HGLOBAL data;        // reading: the data block, null when none
};
#pragma pack(pop)
static_assert(sizeof(FieldTypeData) == 31);
static_assert(offsetof(FieldTypeData, field_type) == 6 && offsetof(FieldTypeData, type_value) == 7 &&
              offsetof(FieldTypeData, data_size) == 11 && offsetof(FieldTypeData, source) == 15 &&
              offsetof(FieldTypeData, data) == 23);

constexpr uint16_t kTypeDataOnly = 0x1;
constexpr uint16_t kTypeDataStoredBlock = 0x2;  // request flag: answer the stored block itself
constexpr uint16_t kTypeDataExtra = 0x4;
constexpr uint16_t kTypeDataCopy = 0x8000;  // internal: a fixed copy of the block

constexpr uint32_t kFilterPageNumber = 0x800;   // type 3
constexpr uint32_t kFilterPageCount = 0x20000;  // type 9
constexpr uint32_t kFilterTypeBits = 0x3FFF00;
constexpr ErrorCode kErrorFieldNotFound = 0x30C7;

// The id of the field after `field_id` in document order (0: from the start), or with search
// bit 0x10 before it, among the runs that pass the filter's type and search bits (1 skip
// flags 0x01/0x02, 2 only 0x02, 4 only 0x01, 0x20 skip extra 0x04); 0 when there is none.
uint16_t FindAdjacentField(const CEditorInstance* instance, uint16_t field_id, uint32_t filter);
// Nonzero when the field's data has a type; the record gets the type, type value and size,
// and with request flag kTypeDataStoredBlock the stored block (the caller must not free it),
// with kTypeDataCopy a fixed copy the caller frees; kTypeDataOnly answers the type alone.
int GetFieldTypeData(const CEditorInstance* instance, uint16_t field_id, FieldTypeData* record);
// The fields that lie wholly within document positions from .. to and pass the type filter
// (0: every type), as (type << 16 | id) values ended by 0 in a fixed block the caller frees;
// null when there is none.
HGLOBAL CollectFieldsInRange(const CEditorInstance* instance, uint32_t filter, int32_t from, int32_t to);
// True when the field (in the block of its first run) shows exactly this text.
bool FieldShowsText(const CEditorInstance* instance, uint16_t field_id, const WCHAR* text);
// Replaces the field's text through the editing layer (the deletion and the paste path with
// the edit flags, so tracked changes see it), keeping the field's format: 2 when replaced, 0
// when the field already shows the text, or an error in the high 16 bits. The caller lays
// the document out again.
uint32_t SetFieldText(HWND window, CEditorInstance* instance, uint16_t field_id, const WCHAR* text, int flags);

}  // namespace qd
