/*
 * Copies a field's properties between its runs and a FieldProperties record, and hands out its
 * name. The setter first writes attributes, colour, percentage and width into the field's runs,
 * then passes host data, type data and name on to the field data code as the request bits ask.
 * While doing so it notes whether the field must be laid out again or just repainted, and acts on
 * that once at the end, before the change notice is queued.
 */
#include "fields/field_properties.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/field_data_table.h"
#include "fields/field_insert.h"
#include "fields/field_lookup.h"
#include "fields/field_type.h"
#include "fields/text_field_access.h"
#include "layout/reformat_driver.h"
#include "qdwin/windows.h"
#include "render/char_range_invalidation.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Colour needs a marker of its own because 0 is written like other colours; for percentage and
// width, 0 means leave as it is.
constexpr uint32_t kColourUnchanged = 0x80000000;
// The request bits combine: a request of 5 sets the host data and the name and leaves the type
// data alone.
constexpr uint16_t kRequestHostData = 1;
constexpr uint16_t kRequestTypeData = 2;
constexpr uint16_t kRequestName = 4;

// The record is packed: its pointers are read through copies.
template <typename T>
T Read(const FieldProperties* record, size_t offset) {
  T value{};
  std::memcpy(&value, reinterpret_cast<const char*>(record) + offset, sizeof(value));
  return value;
}

}  // namespace

bool GetFieldProperties(const CEditorInstance* instance, uint16_t field_id, FieldProperties* record) {
  FieldLocator where{};
  if (record == nullptr || !FindField(instance, field_id, &where, nullptr)) return false;
  uint32_t word = GetFieldAttributes(instance, field_id);
  if ((where.extra & kFieldExtraOwnsTarget) != 0) word |= static_cast<uint32_t>(kFieldExtraOwnsTarget) << 16;
  // The first run of the field in its first block speaks for the whole field; the setter gives its
  // runs the same values.
  for (const CharRun& run : where.first_block->runs) {
    if (run.field_id != field_id) continue;
    record->attributes = word;
    record->color = run.field_value;
    record->percent = run.field_byte;
    record->width = run.field_word;
    break;
  }
  return true;
}

bool SetFieldProperties(HWND window, CEditorInstance* instance, uint16_t field_id, const FieldProperties* record) {
  FieldLocator where{};
  if (record == nullptr || !FindField(instance, field_id, &where, nullptr)) return false;
  const uint32_t word = record->attributes;
  bool repaint = false, reformat = false, changed = false;
  // The length is taken before anything is written, since the width step below depends on it.
  int32_t length = 0;
  (void)FindField(instance, field_id, nullptr, &length);
  for (CTextBlock* block = where.first_block; block != nullptr; block = block->next) {
    for (CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      // The low half of the word goes in as one argument and the high half as another: 0x00020001
      // is passed as 1 and 2. A difference here asks for a repaint but does not set changed, so an
      // attribute word alone queues no notice.
      repaint |= ApplyFieldAttributeWord(&run, static_cast<uint16_t>(word), static_cast<uint16_t>(word >> 16));
      if (record->color != kColourUnchanged && record->color != run.field_value) {
        run.field_value = record->color;
        repaint = changed = true;
      }
      if (record->percent != 0 && record->percent != run.field_byte) {
        run.field_byte = record->percent;
        repaint = changed = true;
      }
      // Width is kept for typed form fields alone; for other types the value is ignored without an
      // error.
      if (record->width != 0 && record->width != run.field_word && IsTypedFormFieldType(run.field_type)) {
        run.field_word = record->width;
        changed = true;
        reformat |= length == 1;  // a field that shows only its placeholder takes its width
      }
    }
    // The field's runs end in last_block, so the rest of the document need not be walked.
    if (block == where.last_block) break;
  }
  const uint16_t request = record->request;
  if ((request & kRequestHostData) != 0) {
    (void)SetFieldHostData(instance, field_id, record->host_value, record->host_size,
                           Read<const void*>(record, offsetof(FieldProperties, host_data)));
  }
  if ((request & kRequestTypeData) != 0) {
    FieldTypeData type{};
    type.field_type = record->type;
    type.type_value = record->type_value;
    type.data_size = record->type_size;
    type.source = Read<const void*>(record, offsetof(FieldProperties, type_data));
    (void)SetFieldTypeData(window, instance, field_id, &type);
  }
  if ((request & kRequestName) != 0) {
    (void)SetFieldName(instance, field_id, Read<const WCHAR*>(record, offsetof(FieldProperties, name)));
  }
  // A new layout also displays the range, so it takes the place of the plain repaint when both are
  // wanted.
  if (reformat) {
    const int32_t range[2] = {where.doc_start - 1, where.doc_end};
    (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  } else if (repaint) {
    InvalidateCharRange(window, instance, nullptr, where.doc_start - 1, where.doc_end);
  }
  if (changed || (request & (kRequestHostData | kRequestTypeData | kRequestName)) != 0) {
    QueueNotification(instance, QDN_FIELDPROPERTIESCHANGED, field_id, 0);
  }
  return true;
}

WCHAR* GetFieldNameCopy(const CEditorInstance* instance, uint16_t field_id) {
  FieldDataEntry entry{};
  if (!GetFieldDataEntry(instance, field_id, &entry) || !TypeHasName(entry.type_kind) || entry.name == nullptr) {
    return nullptr;
  }
  // The name lives in a global memory block, so it must be copied while locked. Null also comes
  // back when the lock or the string allocation fails.
  const auto* name = static_cast<const WCHAR*>(GlobalLock(entry.name));
  if (name == nullptr) return nullptr;
  BSTR copy = SysAllocString(name);
  GlobalUnlock(entry.name);
  return copy;
}

}  // namespace qd
