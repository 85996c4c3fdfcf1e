// Lookups over a block's element entries.
#include "xml/xml_element_lookup.h"

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {

// Relies on entries in text order. With entries 0 to 3 and 4 to 8, offset 3 gives index 0, offset
// 4 gives 1, and 20 gives 1 as the last entry, so callers must still check the range.
uint16_t FindXmlElementEntry(const XmlElementEntry* entries, uint32_t offset, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    if (entries[i].end >= offset) return i;
  }
  return static_cast<uint16_t>(count - 1);
}

ErrorCode AddXmlElementEntry(CTextBlock* block, uint16_t start, uint16_t length, StyleNode* style) {
  // Entries mostly come in order: the place is searched from the end.
  uint32_t at = block->elements.size();
  while (at > 0 && block->elements[at - 1].start > start) --at;
  // The end is cut to 16 bits, so start + length must not exceed 65535. An entry with an equal
  // start goes behind the existing one.
  const XmlElementEntry entry{start, static_cast<uint16_t>(start + length), style};
  if (!block->elements.Insert(at, entry)) return 0x1600;
  return kOk;
}

uint32_t CountXmlEntriesBefore(const CEditorInstance* instance, const CTextBlock* block) {
  uint32_t count = 0;
  // A block that is not in the chain, or null, gives the total of the whole document.
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) count += b->element_count();
  return count;
}

uint32_t GetXmlElementAtCaret(const CEditorInstance* instance, int32_t* exact, StyleNode** style) {
  if (exact != nullptr) *exact = 0;
  if (style != nullptr) *style = nullptr;
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr) return 0;
  uint32_t local = 0;
  if (!block->elements.empty()) {
    const uint16_t index = FindXmlElementEntry(block->elements.data(), instance->caret.offset, block->element_count());
    local = index + 1u;
    const XmlElementEntry& entry = block->elements[index];
    if (style != nullptr) *style = entry.style;
    if (exact != nullptr) {
      const uint16_t c = instance->caret.offset;
      const uint16_t a = instance->anchor.offset;
      *exact = ((c == entry.start && a == entry.end) || (c == entry.end && a == entry.start)) ? 1 : 0;
    }
  }
  // When the caret's block has no entries this is the number of the last entry before it: 5 if the
  // earlier blocks hold 5.
  return local + CountXmlEntriesBefore(instance, block);
}

CTextBlock* FindXmlElementByNumber(const CEditorInstance* instance, uint32_t n, uint16_t* start, uint16_t* end) {
  *start = 0;
  *end = 0;
  CTextBlock* block = instance->first_block;
  // Each block passed takes its count off n: with blocks of 3 and 2 entries, n 4 becomes 1 in the
  // second. The last block is not passed, so a number that is too high fails the range check
  // below.
  while (block != nullptr && block->next != nullptr && block->element_count() < n) {
    n -= block->element_count();
    block = block->next;
  }
  if (block == nullptr || block->elements.empty() || n < 1 || n > block->element_count()) return nullptr;
  *start = block->elements[n - 1].start;
  *end = block->elements[n - 1].end;
  return block;
}

}  // namespace qd
