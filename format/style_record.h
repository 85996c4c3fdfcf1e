// StyleRecord: the stored form of one style in the native document, and the numbering and
// counting that saving does before writing the records.
//
// Records follow each other in pre-order (a style, then its children); styles marked
// deleted or still loading (flags 2 and 8) are left out and numbered 0, so the base and
// following numbers of a record always name records that are written. The list texts of a
// style (prefix, suffix and bullet font of two or more characters) go into the save string
// pool; the record keeps their ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/save_string_pool.h"
#include "format/style_loading.h"
#include "format/style_sheet.h"

namespace qd {

#pragma pack(push, 1)
struct StyleRecord {
  uint32_t size;  // 274 + the name's bytes with its terminator
  uint16_t kind;
  uint16_t word2;
  uint16_t base;  // number of the nearest written ancestor, 0 for a root
  uint8_t font[50];
  uint8_t font_extension[80];
  int16_t baseline;
  uint32_t text_color;
  uint32_t background_color;
  uint8_t paragraph[62];
  uint8_t list[32];
  uint16_t following;  // number of the following style, 0 none
  uint16_t name_size;  // bytes with the terminator
  uint32_t given_bits;
  uint32_t value10;
  uint16_t word4;
  uint8_t reserved;
  uint8_t effects_low;
  uint8_t structure_level;
  uint8_t tab_leaders[7];  // tab 2i in the low, tab 2i + 1 in the high four bits
  uint16_t language;
  uint16_t scaling;
  uint16_t spacing;
};
#pragma pack(pop)

static_assert(sizeof(StyleRecord) == 274);
static_assert(offsetof(StyleRecord, kind) == 4 && offsetof(StyleRecord, base) == 8);
static_assert(offsetof(StyleRecord, font) == 10 && offsetof(StyleRecord, font_extension) == 60);
static_assert(offsetof(StyleRecord, baseline) == 140 && offsetof(StyleRecord, text_color) == 142);
static_assert(offsetof(StyleRecord, background_color) == 146 && offsetof(StyleRecord, paragraph) == 150);
static_assert(offsetof(StyleRecord, list) == 212 && offsetof(StyleRecord, following) == 244);
static_assert(offsetof(StyleRecord, name_size) == 246 && offsetof(StyleRecord, given_bits) == 248);
static_assert(offsetof(StyleRecord, value10) == 252 && offsetof(StyleRecord, word4) == 256);
static_assert(offsetof(StyleRecord, reserved) == 258 && offsetof(StyleRecord, effects_low) == 259);
static_assert(offsetof(StyleRecord, structure_level) == 260 && offsetof(StyleRecord, tab_leaders) == 261);
static_assert(offsetof(StyleRecord, language) == 268 && offsetof(StyleRecord, scaling) == 270);
static_assert(offsetof(StyleRecord, spacing) == 272);

inline constexpr uint32_t kStyleRecordHead = sizeof(StyleRecord);

namespace count_kind {
inline constexpr uint32_t kCharacter = 1;
inline constexpr uint32_t kParagraph = 2;
inline constexpr uint32_t kThird = 4;
}  // namespace count_kind

// Numbers the written styles from 1 in pre-order, the others 0; sets the sheet's flag 1.
void NumberStyles(StyleSheet* sheet);
// Adds to *counter the styles of the kinds that would be written; with bytes their record
// sizes, with a pool their list texts. False when the pool ran out of memory.
[[nodiscard]] bool CountStyles(StyleNode* tree, uint32_t* counter, uint32_t* bytes, SaveStringPool* pool,
                               uint32_t kinds);
// Writes the records after numbering and counting (with the same pool); the position after
// the last record. The output must hold the bytes CountStyles summed.
uint8_t* StyleToRecord(StyleNode* tree, uint8_t* out, SaveStringPool* pool);

// Reads count records from size bytes into a loaded table for ResolveLoadedStyles; the names
// point into the bytes. False, with an empty table, when a record does not fit its bytes.
[[nodiscard]] bool ReadStyleRecords(const uint8_t* bytes, size_t size, uint32_t count, const SaveStringPool& pool,
                                    LoadedStyleTable* table);
void FreeLoadedStyleTable(LoadedStyleTable* table);
// An XML load takes the styles' XML flags from the records' reserved byte; bytes hold the
// records that ReadStyleRecords read into the table.
void ReadStyleRecordXmlFlags(const uint8_t* bytes, LoadedStyleTable* table);

}  // namespace qd
