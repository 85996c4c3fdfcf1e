// Lookups over the blocks' XmlElementEntry arrays: by offset in a block, at the caret, and
// by global number (entries are numbered over the whole document from 1).
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "xml/xml_element_entry.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The 0-based index of the first entry whose end is at or after the offset; count - 1 when
// none (0xFFFF for an empty array).
uint16_t FindXmlElementEntry(const XmlElementEntry* entries, uint32_t offset, uint16_t count);
// Inserts the entry before the first one that starts later; 0x1600 when the array cannot grow.
[[nodiscard]] ErrorCode AddXmlElementEntry(CTextBlock* block, uint16_t start, uint16_t length, StyleNode* style);
// The global number of the entry at the caret (0 when the caret's block has none, plus the
// earlier blocks' counts); exact: 1 when the selection covers that entry exactly.
uint32_t GetXmlElementAtCaret(const CEditorInstance* instance, int32_t* exact, StyleNode** style);
// The block holding entry n with its start and end; null (start and end 0) when none.
CTextBlock* FindXmlElementByNumber(const CEditorInstance* instance, uint32_t n, uint16_t* start, uint16_t* end);
// The global number of a block's first entry less one.
uint32_t CountXmlEntriesBefore(const CEditorInstance* instance, const CTextBlock* block);

}  // namespace qd
