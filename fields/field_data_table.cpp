// Field data by field id: existence over the runs, and deletion marks.
#include "fields/field_data_table.h"

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {
constexpr ErrorCode kFieldDataLock = 0x20C6;  // 8390
constexpr ErrorCode kFieldDataAbsent = 0x30C5;  // 12485
}  // namespace

bool FieldExists(const CEditorInstance* instance, uint16_t field_id, uint8_t* type) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      if (type != nullptr) *type = run.field_type;
      return true;
    }
  }
  return false;
}

ErrorCode DeleteFieldData(CEditorInstance* instance, uint16_t field_id, uint32_t flags) {
  if (instance->field_data == nullptr) return kFieldDataAbsent;
  auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance->field_data));
  if (entries == nullptr) return kFieldDataLock;
  int index = -1;
  for (int i = 0; i < instance->field_data_count && index < 0; ++i) {
    if (entries[i].field_id == field_id) index = i;
  }
  if (index >= 0 && (flags & 0x100) != 0) entries[index].state |= kFieldDeleteAfterMessage;
  if (index >= 0 && (flags & 0x100) == 0) {
    for (int i = index; i + 1 < instance->field_data_count; ++i) entries[i] = entries[i + 1];
    --instance->field_data_count;
  }
  GlobalUnlock(instance->field_data);
  return index < 0 ? kFieldDataAbsent : kOk;
}

}  // namespace qd
