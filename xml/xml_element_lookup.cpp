// Lookups over a block's element entries.
#include "xml/xml_element_lookup.h"

namespace qd {

uint16_t FindXmlElementEntry(const XmlElementEntry* entries, uint32_t offset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    if (entries[i].end >= offset) return i;
  }
  return static_cast<uint16_t>(count - 1);
}

}  // namespace qd
