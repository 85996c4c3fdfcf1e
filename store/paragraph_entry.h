// ParagraphEntry: one paragraph of a text block.
//
// Entries are in order, each starts right after the previous one's end, the first at 1;
// every paragraph mark ends exactly one entry; the last ends at length + 1. Each entry owns
// one reference to its paragraph format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

struct StyleNode;

#pragma pack(push, 1)
struct ParagraphEntry {
  int16_t format_id;
  uint16_t start;  // 1-based first character
  uint16_t end;    // 1-based paragraph mark; length + 1 for the block's last entry
  int16_t list_number;
  StyleNode* style;
};
static_assert(sizeof(ParagraphEntry) == 16);
static_assert(offsetof(ParagraphEntry, style) == 8);
#pragma pack(pop)


}  // namespace qd
