#include "fields/range_field_lists.h"

#include <algorithm>
#include <new>

#include "core/editor_instance.h"
#include "fields/range_field_list.h"

namespace qd {
namespace {

constexpr uint32_t kCreationWords[kRangeFieldListCount] = {0x00000001, 0x0001004E, 0x00020006, 0x00030018,
                                                            0x00040008, 0x0005002C, 0x00060080};
constexpr uint32_t kListOptions = 0x80000;
constexpr uint16_t kIdLimit = 0x2000;
constexpr int kEditableRegionKind = 1;
constexpr int kFootnoteKind = 6;

RangeFieldList* NewList(int kind) {
  auto* list = new (std::nothrow) RangeFieldList{};
  if (!list) return nullptr;
  list->kind_and_behaviour = kCreationWords[kind];
  list->list_options = kListOptions;
  list->id_limit = kIdLimit;
  list->default_display = kind == kEditableRegionKind ? 2 : 1;
  if (kind == kFootnoteKind) {
    list->default_display = 4;
    list->start_number = 1;
    list->number_format = 3;
  }
  return list;
}

void FreeList(RangeFieldList* list) {
  delete[] list->entries;
  delete[] list->removed;
  delete list;
}

}  // namespace

bool CreateRangeFieldLists(CEditorInstance* instance) {
  for (int kind = 0; kind < kRangeFieldListCount; ++kind) {
    instance->range_fields[kind] = NewList(kind);
    if (!instance->range_fields[kind]) {
      FreeRangeFieldLists(instance);
      return false;
    }
  }
  return true;
}

void FreeRangeFieldLists(CEditorInstance* instance) {
  for (RangeFieldList*& list : instance->range_fields) {
    if (list) FreeList(list);
    list = nullptr;
  }
}

void ClearRemovedRangeFields(CEditorInstance* instance) {
  for (RangeFieldList* list : instance->range_fields) {
    if (!list) continue;
    delete[] list->removed;
    list->removed = nullptr;
    list->removed_count = 0;
  }
}

ErrorCode AddRangeField(CEditorInstance* instance, int kind, int32_t start, int32_t end, uint32_t flags) {
  if (kind < 0 || kind >= kRangeFieldListCount || instance->range_fields[kind] == nullptr) return kErrorRangeFieldList;
  RangeFieldList* list = instance->range_fields[kind];
  if (list->count == UINT16_MAX) return kErrorRangeFieldMemory;
  if (list->count == list->capacity) {
    const uint32_t capacity = list->capacity < 2 ? 2u : std::min<uint32_t>(2u * list->capacity, UINT16_MAX);
    auto* grown = new (std::nothrow) RangeFieldEntry[capacity];
    if (grown == nullptr) return kErrorRangeFieldMemory;
    std::copy(list->entries, list->entries + list->count, grown);
    delete[] list->entries;
    list->entries = grown;
    list->capacity = static_cast<uint16_t>(capacity);
  }
  // Entries stay in start order; an equal start goes behind the ones already there.
  uint16_t at = list->count;
  while (at > 0 && list->entries[at - 1].start > start) --at;
  std::copy_backward(list->entries + at, list->entries + list->count, list->entries + list->count + 1);
  list->entries[at] = RangeFieldEntry{start, end, flags, -1};
  ++list->count;
  return kOk;
}

}  // namespace qd
