/*
 * Changes a field's type or host data in two places that must agree: the runs in the text and the
 * entry in the field data table. Each setter walks the whole document to mark the field's runs and
 * learn their former state. That state then decides whether the table part is created, replaced or
 * deleted. Arguments for a type are checked before the first run is touched.
 */
#include "fields/field_type.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/field_data_table.h"
#include "fields/field_lookup.h"
#include "qd34.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {
namespace {

bool NeedsBlock(uint8_t type) {
  return type == 1 || type == 2 || type == 4 || type == 7 || type == 8 || type == 15 || type == 17;
}
bool NeedsValue(uint8_t type) { return type == 5 || type == 6 || type == 14; }

// Success is 1 in the low word, an error sits in the high word: error 5 alone gives 0x00050000. A
// plain 0 from the setters means there was nothing to act on.
uint32_t Answer(bool ok, ErrorCode rc) { return (ok ? 1u : 0u) | static_cast<uint32_t>(rc) << 16; }

}  // namespace

// Missing halves get defaults, format 3 and first number 1. For type 3 a value of 0 becomes
// 0x00030001; type 9 keeps no first number, so it becomes 0x00030000.
uint32_t NormalisePageNumberValue(uint8_t type, uint32_t value) {
  uint32_t format = value >> 16;
  if (format == 0) format = 3;
  if (type == 9) return format << 16;
  uint32_t first = value & 0xFFFF;
  if (first == 0) first = 1;
  return format << 16 | first;
}

uint16_t CheckFieldType(uint8_t type, uint32_t value, uint32_t size, const void* data) {
  // For example, type 5 with data but value 0 and size 0 first gets the size error, then ends as
  // kErrorTypeDataMissing.
  uint16_t rc = 0;  // the later check's error wins
  if (data != nullptr && size == 0) rc = kErrorTypeDataWithoutSize;
  if (value == 0 && data == nullptr) {
    if (NeedsBlock(type) || NeedsValue(type)) rc = kErrorTypeDataMissing;
  } else {
    if (type == 0) rc = kErrorTypeZeroWithData;
    if (data == nullptr && NeedsBlock(type)) rc = kErrorTypeDataMissing;
    if (data != nullptr && value == 0 && NeedsValue(type)) rc = kErrorTypeDataMissing;
  }
  return rc;
}

uint32_t SetFieldType(CEditorInstance* instance, uint16_t field_id, uint8_t type, uint32_t value, uint32_t size,
                      const void* data) {
  ErrorCode rc = CheckFieldType(type, value, size, data);
  if (data == nullptr) size = 0;
  if (type == 3 || type == 9) value = NormalisePageNumberValue(type, value);
  // The check saw the value as the caller gave it, before the defaults went in, and a refused type
  // leaves the document as it was.
  if (rc != kOk) return Answer(false, rc);
  bool found = false;
  uint8_t old_type = 0;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      // The old type has to be read before the next line overwrites it; the first run found
      // decides.
      if (!found) old_type = run.field_type;
      found = true;
      run.field_type = type;
      if (IsFormFieldType(type)) run.field_flags |= kFieldFlagEdges;
    }
  }
  if (!found) return 0;
  if (old_type == 0 && type == 0) return 1;
  const auto v = static_cast<int32_t>(value);
  FieldDataEntry entry{};
  const bool has_entry = GetFieldDataEntry(instance, field_id, &entry);
  if (type == 0) {
    rc = has_entry ? DeleteFieldData(instance, field_id, kFieldDataType) : kOk;
  } else if (old_type == 0 || !has_entry || entry.type_kind == 0 || (entry.state & kFieldDeleteAfterMessage) != 0) {
    rc = SetFieldData(instance, field_id, type, v, size, data, false);
  } else {
    rc = ReplaceFieldDataBlock(instance, field_id, type, v, size, data, kFieldBlockType);
  }
  return Answer(rc == kOk, rc);
}

uint32_t SetFieldHostData(CEditorInstance* instance, uint16_t field_id, int32_t value, uint32_t size,
                          const void* data) {
  // A value of 0 together with null data is the request to clear.
  const bool setting = value != 0 || data != nullptr;
  bool found = false;
  bool had = false;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      found = true;
      // Must come before the flag is changed below, or the former state would be lost.
      had |= (run.field_flags & kFieldFlagHostData) != 0;
      if (setting) {
        run.field_flags |= kFieldFlagHostData;
      } else {
        run.field_flags &= static_cast<uint8_t>(~kFieldFlagHostData);
      }
    }
  }
  // Clearing what was never set ends here, so no content change is reported for it.
  if (!found || (!had && !setting)) return 0;
  ErrorCode rc = kOk;
  if (!had) {
    rc = SetFieldData(instance, field_id, 0, value, size, data, false);
  } else if (!setting) {
    rc = DeleteFieldData(instance, field_id, kFieldDataHost);
  } else {
    rc = ReplaceFieldDataBlock(instance, field_id, 0, value, size, data, kFieldBlockHost);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return Answer(rc == kOk, rc);
}

}  // namespace qd
