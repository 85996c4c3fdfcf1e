// The per-window SectionList (see section_list.h).
#include "io/section_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "render/header_footer_links.h"
#include "store/section_format_table.h"

namespace qd {
namespace {

constexpr uint32_t kMaxEntries = 0xFFFF;

void FreeImage(HGLOBAL* handle) {
  if (*handle != nullptr) (void)GlobalFree(*handle);
  *handle = nullptr;
}

// Id 0 means that no reference is held, so there is nothing to release. Whatever error TryRelease
// gives is reported as kErrorSectionIdUnknown.
ErrorCode ReleaseFormat(int16_t id) {
  if (id == 0) return kOk;
  CSectionFormatTable* table = ProcessSectionFormatTable();
  if (table == nullptr || table->count() == 0) return kErrorSectionTableEmpty;
  return table->TryRelease(id, false) == kOk ? kOk : kErrorSectionIdUnknown;
}

}  // namespace

SectionList* GetSectionList(const CEditorInstance* instance) {
  return static_cast<SectionList*>(instance->section_list);
}

ErrorCode GrowSectionList(CEditorInstance* instance, int32_t n) {
  if (n < 0) return kErrorSectionListNegative;
  if (n == 0) return kOk;
  auto* list = GetSectionList(instance);
  if (list == nullptr) {
    list = new (std::nothrow) SectionList{};
    if (list == nullptr) return kErrorSectionListNoStorage;
    // Attached at once: if the array allocation below fails, the instance keeps an empty list,
    // which a later call can grow and FreeSectionList frees.
    instance->section_list = list;
  }
  if (list->in_use > 0) return kErrorSectionListInUse;
  const uint32_t wanted = uint32_t{list->count} + static_cast<uint32_t>(n);
  if (wanted > kMaxEntries) return kErrorSectionListNoStorage;
  if (wanted > list->capacity) {
    // With 4 entries in a capacity of 4, n = 1 wants 5 and gets 8. With 40000 full, doubling gives
    // 80000, which is cut to 65535.
    const uint32_t capacity = std::min<uint32_t>(kMaxEntries, std::max({wanted, 2u, 2u * list->capacity}));
    auto* entries = new (std::nothrow) SectionListEntry[capacity]();
    if (entries == nullptr) return kErrorSectionListNoStorage;
    // Held references and image handles move with the bytes, and deleting the old array releases
    // none of them. Entry pointers taken before the growth are invalid afterwards.
    if (list->count > 0) std::memcpy(entries, list->entries, sizeof(SectionListEntry) * list->count);
    delete[] list->entries;
    list->entries = entries;
    list->capacity = static_cast<uint16_t>(capacity);
  }
  std::memset(list->entries + list->count, 0, sizeof(SectionListEntry) * static_cast<uint32_t>(n));
  list->count = static_cast<uint16_t>(wanted);
  // The instance keeps its own copy of the count, which has to change together with the list's.
  instance->section_list_count = list->count;
  return kOk;
}

ErrorCode FindOrAddSectionListEntry(CEditorInstance* instance, const SectionEntry& section, uint16_t* index) {
  *index = 0;
  if (const SectionList* list = GetSectionList(instance)) {
    if (list->count > 0 && list->entries == nullptr) return kErrorSectionListNoStorage;
    for (uint16_t i = 0; i < list->count; ++i) {
      const SectionListEntry& e = list->entries[i];
      // Compares the ids as written, not the held ones. The format and all links must agree, so
      // sections that differ in a single link get separate entries.
      bool same = e.format_written == section.format_id;
      for (int k = 0; k < kHeaderFooterKinds && same; ++k) same = e.slots[k].link_written == section.links[k];
      if (same) {
        *index = static_cast<uint16_t>(i + 1);
        return kOk;
      }
    }
  }
  const ErrorCode rc = GrowSectionList(instance, 1);
  if (rc != kOk) return rc;
  // Fetched after growing, since that may have created the list or replaced its array.
  SectionList* list = GetSectionList(instance);
  SectionListEntry& e = list->entries[list->count - 1];
  e.format_written = section.format_id;
  for (int k = 0; k < kHeaderFooterKinds; ++k) e.slots[k].link_written = section.links[k];
  *index = list->count;
  return kOk;
}

ErrorCode FreeSectionList(CEditorInstance* instance) {
  SectionList* list = GetSectionList(instance);
  if (list == nullptr) return kOk;
  ErrorCode first = kOk;
  const auto keep = [&first](ErrorCode rc) {
    if (first == kOk) first = rc;
  };
  // A count without an array is reported, but the list itself is still freed below.
  if (list->count > 0 && list->entries == nullptr) keep(kErrorSectionListNoStorage);
  for (uint16_t i = 0; list->entries != nullptr && i < list->count; ++i) {
    SectionListEntry& e = list->entries[i];
    keep(ReleaseFormat(e.format_held));
    for (HeaderFooterSlot& slot : e.slots) {
      if (slot.link_held != 0) keep(ReleaseHeaderFooterLink(slot.link_held));
      FreeImage(&slot.content);
      FreeImage(&slot.objects);
    }
  }
  delete[] list->entries;
  delete list;
  // Cleared so that GetSectionList gives null from here on, a second call returns kOk, and the
  // next growth starts a new list.
  instance->section_list = nullptr;
  instance->section_list_count = 0;
  return first;
}

}  // namespace qd
