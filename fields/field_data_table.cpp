// Field data by field id: existence over the runs, deletion marks, the value words of host
// and type data, and free ids.
#include "fields/field_data_table.h"

#include <vector>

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

namespace qd {

ErrorCode SetFieldData(CEditorInstance* instance, uint16_t field_id, uint8_t kind, int32_t value, bool keep_existing) {
  const uint16_t count = instance->field_data_count;
  int index = -1;
  bool added = false;
  if (instance->field_data != nullptr) {
    auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance->field_data));
    if (entries == nullptr) return kFieldDataLock;
    for (int i = 0; i < count && index < 0; ++i) index = entries[i].field_id == field_id ? i : -1;
    GlobalUnlock(instance->field_data);
  }
  if (index < 0) {
    if (count == UINT16_MAX) return kErrorFieldDataMemory;
    const size_t bytes = (size_t{count} + 1) * sizeof(FieldDataEntry);
    HGLOBAL grown = instance->field_data == nullptr
                        ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)
                        : GlobalReAlloc(instance->field_data, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) return kErrorFieldDataMemory;
    instance->field_data = grown;
    instance->field_data_count = static_cast<uint16_t>(count + 1);
    index = count;
    added = true;
  }
  auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance->field_data));
  if (entries == nullptr) return kFieldDataLock;
  FieldDataEntry& entry = entries[index];
  if (added) entry = FieldDataEntry{};
  entry.field_id = field_id;
  const bool present = kind == 0 ? entry.has_host_data != 0 : entry.type_kind != 0;
  ErrorCode rc = kOk;
  if (present && !keep_existing) {
    rc = kErrorFieldDataExists;
  } else if (!present && kind == 0) {
    entry.has_host_data = 1;
    entry.host_value = value;
  } else if (!present) {
    entry.type_kind = kind;
    entry.type_value = value;
  }
  GlobalUnlock(instance->field_data);
  return rc;
}

bool GetFieldDataEntry(const CEditorInstance* instance, uint16_t field_id, FieldDataEntry* entry) {
  if (instance->field_data == nullptr) return false;
  const auto* entries = static_cast<const FieldDataEntry*>(GlobalLock(instance->field_data));
  if (entries == nullptr) return false;
  bool found = false;
  for (int i = 0; i < instance->field_data_count && !found; ++i) {
    if (entries[i].field_id != field_id) continue;
    *entry = entries[i];
    found = true;
  }
  GlobalUnlock(instance->field_data);
  return found;
}

namespace {

// Bit i set when id i is taken by a run (or by the table).
void MarkUsedIds(const CEditorInstance* instance, std::vector<bool>* used) {
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) (*used)[run.field_id] = true;
  }
}

}  // namespace

uint16_t FindFreeFieldId(const CEditorInstance* instance) {
  std::vector<bool> used(65536, false);
  MarkUsedIds(instance, &used);
  if (instance->field_data != nullptr) {
    if (const auto* entries = static_cast<const FieldDataEntry*>(GlobalLock(instance->field_data))) {
      for (int i = 0; i < instance->field_data_count; ++i) used[entries[i].field_id] = true;
      GlobalUnlock(instance->field_data);
    }
  }
  for (uint32_t id = 1; id < 65536; ++id) {
    if (!used[id]) return static_cast<uint16_t>(id);
  }
  return 0;
}

uint16_t CountFields(const CEditorInstance* instance) {
  std::vector<bool> used(65536, false);
  MarkUsedIds(instance, &used);
  uint32_t n = 0;
  for (uint32_t id = 1; id < 65536; ++id) n += used[id] ? 1 : 0;
  return static_cast<uint16_t>(n > UINT16_MAX ? UINT16_MAX : n);
}

}  // namespace qd
