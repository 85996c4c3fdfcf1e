// ListAttributes: the packed 166-byte list attribute record of QDM_GETLISTATTRIBUTES,
// QDM_SETLISTATTRIBUTES and the bullets dialog.
//
// It crosses the host interface; several fields sit at odd offsets. In a set request a
// position of -1 and a separator, level or character of 0 leave the value unchanged; in a
// merged answer the same values mark values that differ between paragraphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ListAttributes {
  uint16_t size;             // 166
  int16_t level;             // 1..10
  int16_t number_position;   // left indent + first-line indent: where the label starts
  int16_t text_position;     // the left indent
  uint8_t separator;         // 9 tab or 32 space
  int16_t numbering_type;    // 3..7
  uint16_t list_flags;
  int16_t start_number;
  uint8_t bullet_byte;       // bullet character as one byte; the font stays
  int16_t bullet_size;       // twips; -1 the text's size
  uint16_t bullet_char;      // with the bullet font
  uint8_t reserved[2];
  WCHAR number_prefix[20];   // a first character 1 means none
  WCHAR number_suffix[20];   // likewise
  WCHAR bullet_font[32];
};
#pragma pack(pop)

static_assert(sizeof(ListAttributes) == 166);
static_assert(offsetof(ListAttributes, level) == 2);
static_assert(offsetof(ListAttributes, number_position) == 4);
static_assert(offsetof(ListAttributes, text_position) == 6);
static_assert(offsetof(ListAttributes, separator) == 8);
static_assert(offsetof(ListAttributes, numbering_type) == 9);
static_assert(offsetof(ListAttributes, list_flags) == 11);
static_assert(offsetof(ListAttributes, start_number) == 13);
static_assert(offsetof(ListAttributes, bullet_byte) == 15);
static_assert(offsetof(ListAttributes, bullet_size) == 16);
static_assert(offsetof(ListAttributes, bullet_char) == 18);
static_assert(offsetof(ListAttributes, number_prefix) == 22);
static_assert(offsetof(ListAttributes, number_suffix) == 62);
static_assert(offsetof(ListAttributes, bullet_font) == 102);

// List kinds, as the get messages answer them and ORed over a selection.
inline constexpr int kListKindNone = 1;
inline constexpr int kListKindBullets = 2;
inline constexpr int kListKindNumbers = 4;

// Copies the numbering half of a record (type, flags, start, prefix and suffix).
inline void TakeNumbering(const ListAttributes& from, ListAttributes* to) {
  to->numbering_type = from.numbering_type;
  to->list_flags = from.list_flags;
  to->start_number = from.start_number;
  std::memcpy(to->number_prefix, from.number_prefix, sizeof(to->number_prefix));
  std::memcpy(to->number_suffix, from.number_suffix, sizeof(to->number_suffix));
}

}  // namespace qd
