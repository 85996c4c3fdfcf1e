/*
 * Creates and frees a window's lists and offers a short way to add an entry. CreateRangeFieldLists
 * fills the slots in kind order and, if an allocation fails, undoes the work through
 * FreeRangeFieldLists, which visits every slot; slots not yet filled must therefore be null
 * beforehand. Freeing resets each slot to null, so a second call finds nothing to free.
 */
#include "fields/range_field_lists.h"

#include <new>

#include "core/editor_instance.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"

namespace qd {
namespace {

// The index is also the high word: 0x0005002C is kind 5 with behaviour 0x2C, that is
// kRangeReplies, kRangeEndInclusive and kRangeOverlapFreely.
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
    list->anchor_x = list->anchor_y = -1;
  }
  return list;
}

void FreeList(RangeFieldList* list) {
  // Both clearing calls need the arrays, so they come before the delete[] lines; deleting an array
  // alone would not free the strings its entries own.
  ClearRangeFieldList(list, nullptr);
  ClearRemovedRangeFields(list);
  delete[] list->entries;
  delete[] list->removed;
  delete[] list->id_map;
  delete[] list->id_snapshot;
  delete list;
}

}  // namespace

void FreeRangeFieldStrings(RangeFieldEntry* entry) {
  delete[] entry->name;
  delete[] entry->second;
  entry->name = nullptr;
  entry->second = nullptr;
}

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
    if (list) ClearRemovedRangeFields(list);
  }
}

ErrorCode AddRangeField(CEditorInstance* instance, int kind, int32_t start, int32_t end, uint32_t flags) {
  if (kind < 0 || kind >= kRangeFieldListCount || instance->range_fields[kind] == nullptr) return kErrorRangeFieldList;
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = static_cast<WORD>(kind);
  info.start = start;
  info.length = end - start;
  info.flags = static_cast<SHORT>(flags);
  info.color = 0x80000000;
  info.request_flags = 2;
  ErrorCode error = kOk;
  (void)AddRangeField(instance->range_fields[kind], nullptr, instance, &info, false, &error);
  // The answer word is ignored, so a range refused without an error still gives kOk.
  return error;
}

}  // namespace qd
