// ParagraphFormatRecord, ListRecord and ParagraphFormatExtension: the stored form of one
// paragraph format of a piece; and the string block view through which list texts and
// other strings are read back by id.
//
// List texts of two or more characters (prefix, suffix) and a non-empty bullet font name
// are stored by string id; a one-character prefix or suffix lives in the record, the value
// 1 (no character) written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/save_string_pool.h"
#include "format/paragraph_format.h"
#include "io/native_records.h"

namespace qd {

// The strings of a StringBlock: count zero-terminated UTF-16 strings within bytes.
struct StringBlockView {
  const uint8_t* strings;
  size_t bytes;
  uint16_t count;
};

// The id-th string (1-based) and its length in units; null for 0, an id above the count or
// a string not wholly inside the block.
const uint8_t* GetPoolString(const StringBlockView& block, uint16_t id, uint32_t* length);
// Copies at most n - 1 units of the id-th string and a zero (nothing but the zero when the
// id is not valid); the units copied.
uint32_t CopyPoolString(const StringBlockView& block, uint16_t id, WCHAR* target, uint32_t n);

// Enters the format's list texts into the pool; false when the pool ran out of memory.
[[nodiscard]] bool PoolParagraphFormatTexts(const ParagraphFormat& format, SaveStringPool* pool);
// The pool must hold the texts already (PoolParagraphFormatTexts); extension may be null.
void PackParagraphFormat(const ParagraphFormat& format, const SaveStringPool* pool, ParagraphFormatRecord* record,
                         ListRecord* list, ParagraphFormatExtension* extension);
// list and extension may be null.
void UnpackParagraphFormat(const ParagraphFormatRecord& record, const ListRecord* list,
                           const ParagraphFormatExtension* extension, const StringBlockView& strings,
                           ParagraphFormat* format);

}  // namespace qd
