// CSectionFormatTable: interning and references of the process's section formats.
#include "store/section_format_table.h"

#include <cstring>
#include <new>

#include "core/process_tables.h"
#include "store/id_entry_table.h"
#include "store/store_errors.h"

namespace qd {
namespace {

namespace err = store_errors;

// Keeps section formats deduplicated: interning looks for an equal record, then either counts one
// more reference or stores a deep copy in an array sorted by id. When a release removes an entry,
// its column array is freed and the later entries close the gap. The Try methods return error
// codes; the free functions at the end reach the process's table and throw those codes, while the
// two lookups answer 0 when there is no table.
bool HasColumnArray(const SectionFormat& format) {
  return format.column_array != nullptr && format.columns > 1;
}

bool ColumnArraysEqual(const SectionFormat& a, const SectionFormat& b) {
  if (a.column_array == nullptr || b.column_array == nullptr) return a.column_array == b.column_array;
  if (a.columns != b.columns) return false;
  return std::memcmp(a.column_array, b.column_array, sizeof(int32_t) * ColumnArrayLength(a.columns)) == 0;
}

void FreeColumnArray(SectionFormat* format) {
  delete[] format->column_array;
  format->column_array = nullptr;
}

}  // namespace

bool CopySectionFormat(SectionFormat* destination, const SectionFormat& source) {
  *destination = source;
  // The assignment copied the source's pointer; clearing it at once means that neither early
  // return leaves two records owning one array. An array the destination had before is not freed,
  // so it must own none on entry.
  destination->column_array = nullptr;
  if (!HasColumnArray(source)) return true;
  const int length = ColumnArrayLength(source.columns);
  destination->column_array = new (std::nothrow) int32_t[length];
  if (destination->column_array == nullptr) return false;
  std::memcpy(destination->column_array, source.column_array, sizeof(int32_t) * length);
  return true;
}

bool SectionFormatsEqual(const SectionFormat& a, const SectionFormat& b) {
  SectionFormat x = a;
  SectionFormat y = b;
  // Cleared in the local copies so that memcmp ignores where the arrays lie; their contents are
  // compared from the originals.
  x.column_array = nullptr;
  y.column_array = nullptr;
  return std::memcmp(&x, &y, sizeof(SectionFormat)) == 0 && ColumnArraysEqual(a, b);
}

CSectionFormatTable::~CSectionFormatTable() {
  // Slots past count_ may hold stale bytes of moved entries, so stopping at count_ keeps an array
  // from being freed twice.
  for (int i = 0; i < count_; ++i) FreeColumnArray(&entries_[i].format);
  delete[] entries_;
}

int CSectionFormatTable::FindIndex(int16_t id) const { return FindIdEntryIndex(entries_, count_, id); }

bool CSectionFormatTable::ResizeSectionFormatArray(uint16_t needed) {
  return ResizeIdEntryArray(&entries_, &capacity_, count_, needed);
}

int16_t CSectionFormatTable::FindEqualSectionFormat(const SectionFormat& format) const {
  for (int i = 0; i < count_; ++i) {
    if (SectionFormatsEqual(entries_[i].format, format)) return static_cast<int16_t>(entries_[i].id);
  }
  return 0;
}

ErrorCode CSectionFormatTable::TryIntern(const SectionFormat& format, int16_t* id) {
  const int16_t equal = FindEqualSectionFormat(format);
  if (equal != 0) {
    ++entries_[FindIndex(equal)].references;
    *id = equal;
    return kOk;
  }
  // One more entry would wrap the 16-bit count to 0.
  if (count_ == 0xFFFF) return err::kTableEmpty;
  SectionFormat copy;
  // Copying before the array is touched lets a failure leave the entries as they were; a failed
  // resize must then free the copy.
  if (!CopySectionFormat(&copy, format)) return err::kSectionInsert;
  if (!ResizeSectionFormatArray(static_cast<uint16_t>(count_ + 1))) {
    FreeColumnArray(&copy);
    return err::kSectionInsert;
  }
  // The id is the index plus 1: with ids 1, 2, 4 the index is 2, entry 4 moves up and the new
  // entry gets id 3.
  const int index = LowestFreeIdIndex(entries_, count_);
  std::memmove(static_cast<void*>(entries_ + index + 1), entries_ + index,
               sizeof(SectionFormatEntry) * (count_ - index));
  // The entry takes over the copy's column array, so the copy is not freed here.
  entries_[index] = SectionFormatEntry{static_cast<uint16_t>(index + 1), 1, copy};
  ++count_;
  *id = static_cast<int16_t>(index + 1);
  return kOk;
}

ErrorCode CSectionFormatTable::TryAddRef(int16_t* id) { return AddIdEntryReference(entries_, count_, id); }

ErrorCode CSectionFormatTable::TryRelease(int16_t id, bool force) {
  int index = -1;
  const ErrorCode rc = DropIdEntryReference(entries_, count_, id, force, &index);
  if (index < 0) return rc;
  // Must come before the move, which overwrites this slot and its pointer.
  FreeColumnArray(&entries_[index].format);
  std::memmove(static_cast<void*>(entries_ + index), entries_ + index + 1,
               sizeof(SectionFormatEntry) * (count_ - index - 1));
  --count_;
  // A failed shrink keeps the larger array: wasteful, still correct.
  (void)ResizeSectionFormatArray(count_);
  return kOk;
}

// The copied column pointer lasts as long as the entry, and the caller must not free it. An absent
// id leaves the output untouched.
int32_t CSectionFormatTable::GetSectionFormat(int16_t id, SectionFormat* format) const {
  const int index = FindIndex(id);
  if (index < 0) return 0;
  *format = entries_[index].format;
  return entries_[index].references;
}

CSectionFormatTable* ProcessSectionFormatTable() { return GetProcessTables().section_formats; }

namespace {
// The code is the calling operation's own error for a missing table; the dereference relies on
// ThrowError not returning.
CSectionFormatTable& RequireSectionTable(ErrorCode code) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  if (table == nullptr) ThrowError(code);
  return *table;
}
}  // namespace

int16_t InternSectionFormat(const SectionFormat& format) {
  int16_t id = 0;
  ThrowIfError(RequireSectionTable(err::kSectionInsert).TryIntern(format, &id));
  return id;
}

int16_t AddSectionFormatRef(int16_t id) {
  ThrowIfError(RequireSectionTable(err::kTableEmpty).TryAddRef(&id));
  return id;
}

void ReleaseSectionFormat(int16_t id, bool force) {
  ThrowIfError(RequireSectionTable(err::kReleaseEmpty).TryRelease(id, force));
}

int32_t GetSectionFormat(int16_t id, SectionFormat* format) {
  const CSectionFormatTable* table = ProcessSectionFormatTable();
  return table == nullptr ? 0 : table->GetSectionFormat(id, format);
}

int16_t FindEqualSectionFormat(const SectionFormat& format) {
  const CSectionFormatTable* table = ProcessSectionFormatTable();
  return table == nullptr ? 0 : table->FindEqualSectionFormat(format);
}

}  // namespace qd
