// Taking over the styles of a loaded document.
//
// The native reader fills a loaded table: per record a format, a name and the 1-based record
// indexes of its base and following style (0 none). Resolving never trusts an index: a base
// index that is out of range, the record itself or part of a cycle resolves to the paragraph
// root. Between the two halves the new nodes carry flag 8 and hold their following index.
#pragma once

#include <cstdint>

#include "format/style_sheet.h"

namespace qd {

struct LoadedStyle {
  StyleFormat format;
  const WCHAR* name;  // owned by the table's filler
  uint32_t base_index;
  uint32_t following_index;
  StyleNode* resolved;
  uint8_t state;  // 0 not yet, 1 being resolved, 2 resolved
};

struct LoadedStyleTable {
  LoadedStyle* records;
  uint32_t count;
};

// The node of record i (1-based); an existing style of the same name is used as it is.
// Null only when memory is short.
StyleNode* ResolveStyleRecord(StyleNode* tree, LoadedStyleTable* table, uint32_t i);
// Resolves every record; false when memory ran out (the nodes made so far stay, flag 8).
[[nodiscard]] bool ResolveLoadedStyles(StyleSheet* sheet, LoadedStyleTable* table);
// Replaces each flag-8 node's following index by the style of that record's name; the
// number of styles taken over.
uint32_t MergeLoadedStyles(StyleSheet* sheet, const LoadedStyleTable& table);

}  // namespace qd
