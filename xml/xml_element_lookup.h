// Lookups over a block's XmlElementEntry array.
#pragma once

#include <cstdint>

#include "xml/xml_element_entry.h"

namespace qd {

// The 0-based index of the first entry whose end is at or after the offset; count - 1 when
// none (0xFFFF for an empty array).
uint16_t FindXmlElementEntry(const XmlElementEntry* entries, uint32_t offset, uint16_t count);

}  // namespace qd
