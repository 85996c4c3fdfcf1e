// XmlElementEntry: where one DOM text node's paragraph lies in a text block.
#pragma once

#include <cstdint>

namespace qd {

struct StyleNode;

#pragma pack(push, 1)
struct XmlElementEntry {
  uint16_t start;
  uint16_t end;
  StyleNode* style;  // the element's style
};
static_assert(sizeof(XmlElementEntry) == 12);
#pragma pack(pop)

}  // namespace qd
