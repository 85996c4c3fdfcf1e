// The paragraph-format pool over its SharedIdTable.
#include "store/paragraph_format_pool.h"

#include "store/shared_id_table.h"
#include "store/unit_scan.h"

namespace qd {
namespace {

// The pool: a process table, reached only on the editor thread inside the critical section.
SharedIdTable& Pool() {
  // Built on the first call and shared by the functions below, so ids given out by one are
  // understood by the others. The entry size is fixed here to that of ParagraphFormat.
  static SharedIdTable pool(sizeof(ParagraphFormat));
  return pool;
}

}  // namespace

uint32_t InternParagraphFormat(const ParagraphFormat* format, uint16_t id) {
  return Pool().Intern(format, id);
}

ErrorCode ReleaseParagraphFormat(uint16_t id) { return Pool().Release(id, false); }

bool AddParagraphFormatReferences(uint16_t id, int k) { return Pool().AddReferences(id, k); }

ErrorCode ReleaseParagraphFormatReferences(uint16_t id, int k) { return Pool().ReleaseReferences(id, k); }

int GetParagraphFormat(uint16_t id, ParagraphFormat* format) { return Pool().Read(id, format) ? 1 : 0; }

int32_t ParagraphFormatReferences(uint16_t id) { return Pool().ReferenceCount(id); }
uint16_t ParagraphFormatCount() { return Pool().count(); }
void FreeParagraphFormatPool() { Pool().Clear(); }

int CountParagraphMarks(const WCHAR* characters, int count) {
  // A count of zero or less gives 0, which keeps a negative count from turning into a huge size_t.
  return count > 0 ? static_cast<int>(CountUnits(characters, static_cast<size_t>(count), 10)) : 0;
}

int CountLineFeeds(const void* characters, int character_size, int count) {
  int feeds = 0;
  // Any size other than 1 is read as WCHAR, so callers must pass 1 or 2. The single-byte loop
  // simply does not run for a count of zero or less.
  if (character_size == 1) {
    const auto* bytes = static_cast<const uint8_t*>(characters);
    for (int i = 0; i < count; ++i) feeds += bytes[i] == 10 ? 1 : 0;
  } else {
    feeds = CountParagraphMarks(static_cast<const WCHAR*>(characters), count);
  }
  return feeds;
}

}  // namespace qd
