// CSectionFormatTable: the process-wide table of interned section formats, created at module
// start-up and freed at shut-down (each entry's column array with it).
//
// Entries are sorted by id; a new entry takes the lowest free id and holds a deep copy of
// its record (the column array owned by the table). Equality is field by field, the column
// arrays compared by value. The capacity follows the growable-array rule. Used on the editor
// thread only, under the message road's critical section.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "format/section_format.h"

namespace qd {

struct SectionFormatEntry {
  uint16_t id;
  int32_t references;
  SectionFormat format;
};

// Copies every field; the column array is duplicated only when the source has one and more
// than one column. False when memory is short (the destination's array is then null).
[[nodiscard]] bool CopySectionFormat(SectionFormat* destination, const SectionFormat& source);
bool SectionFormatsEqual(const SectionFormat& a, const SectionFormat& b);

class CSectionFormatTable {
 public:
  CSectionFormatTable() = default;
  ~CSectionFormatTable();
  CSectionFormatTable(const CSectionFormatTable&) = delete;
  CSectionFormatTable& operator=(const CSectionFormatTable&) = delete;

  // An equal entry's id with one more reference, or a deep copy under the lowest free id.
  [[nodiscard]] ErrorCode TryIntern(const SectionFormat& format, int16_t* id);
  // One more reference; *id becomes 0 when absent. kTableEmpty when the table is empty.
  [[nodiscard]] ErrorCode TryAddRef(int16_t* id);
  // kReleaseEmpty, kReleaseUnknownId.
  [[nodiscard]] ErrorCode TryRelease(int16_t id, bool force);
  // The reference count and a shallow copy (the column array is shared); 0 when absent.
  int32_t GetSectionFormat(int16_t id, SectionFormat* format) const;
  int16_t FindEqualSectionFormat(const SectionFormat& format) const;
  [[nodiscard]] bool ResizeSectionFormatArray(uint16_t needed);

  uint16_t count() const { return count_; }
  uint16_t capacity() const { return capacity_; }

 private:
  int FindIndex(int16_t id) const;

  SectionFormatEntry* entries_ = nullptr;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
};

CSectionFormatTable* ProcessSectionFormatTable();

// The process table's operations, throwing as the message handlers expect.
int16_t InternSectionFormat(const SectionFormat& format);
int16_t AddSectionFormatRef(int16_t id);
void ReleaseSectionFormat(int16_t id, bool force);
int32_t GetSectionFormat(int16_t id, SectionFormat* format);
int16_t FindEqualSectionFormat(const SectionFormat& format);

}  // namespace qd
