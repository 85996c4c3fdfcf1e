// SectionEntry: one section piece of a text block.
//
// The entries of a block partition its positions 1 .. length + 1 in text order; the last
// entry of a block and the first of the next are the same section (same format and links).
// Each entry owns one reference to its section format and one to each nonzero link.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

constexpr int kHeaderFooterKinds = 6;

#pragma pack(push, 1)
struct SectionEntry {
  int16_t format_id;
  uint16_t start;  // 1-based first character of the piece
  uint16_t end;    // 1-based last character, inclusive
  uint16_t links[kHeaderFooterKinds];  // header, first header, footer, first footer, even header, even footer
};
static_assert(sizeof(SectionEntry) == 18);
static_assert(offsetof(SectionEntry, links) == 6);
#pragma pack(pop)

}  // namespace qd
