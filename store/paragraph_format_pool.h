// The paragraph-format pool: the process-wide SharedIdTable of interned ParagraphFormats.
//
// Equal formats (byte for byte) share one entry; each paragraph entry owns one reference.
// The pool is one of the process tables: used only on the editor thread, under the message
// road's critical section.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "format/paragraph_format.h"

namespace qd {

// With a format and id 0: an equal format's id or a new entry; id -1 (0xFFFF): always new;
// no format and an id: one more reference to that id. The id (below 65536), or the error in
// the high word with 0 in the low word.
uint32_t InternParagraphFormat(const ParagraphFormat* format, uint16_t id);
[[nodiscard]] ErrorCode ReleaseParagraphFormat(uint16_t id);
// k references more or less at once (the pool is locked once, not k times); adding is false
// when the id is not held.
bool AddParagraphFormatReferences(uint16_t id, int k);
[[nodiscard]] ErrorCode ReleaseParagraphFormatReferences(uint16_t id, int k);
// 1 with the format copied out; 0 when the pool does not hold the id.
int GetParagraphFormat(uint16_t id, ParagraphFormat* format);

// For tests and shut-down.
int32_t ParagraphFormatReferences(uint16_t id);
uint16_t ParagraphFormatCount();
void FreeParagraphFormatPool();

// The number of paragraph marks (10) among count characters.
int CountParagraphMarks(const WCHAR* characters, int count);
// The number of characters 10 in a text of 1- or 2-byte characters (13 does not count).
int CountLineFeeds(const void* characters, int character_size, int count);

}  // namespace qd
