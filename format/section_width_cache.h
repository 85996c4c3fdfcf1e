// The section width common to the document, remembered between edits.
//
// The width depends only on the formats the document's section entries point to, and a
// format never changes under its id while an entry holds it. Every change of the block list
// or of an entry count moves the section layout epoch, and every re-pointed entry moves the
// entry generation; a remembered width is answered only while both are as they were.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;

struct SectionWidthCache {
  uint64_t layout_epoch;      // the section layout epoch the width was taken in
  uint64_t entry_generation;  // the entry generation it was taken in
  int32_t width;
  ErrorCode error;            // the merge's error; the width means nothing then
  uint8_t known;              // 0: nothing remembered; 1: text width; 2: page width
  uint8_t reserved[9];
};
static_assert(sizeof(SectionWidthCache) == 32, "keeps the instance's later groups 8-byte aligned");

// The text width (text_size) or page width common to every section; the widest one when the
// sections differ. The merge's error when a section's format is missing.
[[nodiscard]] ErrorCode GetCommonSectionWidth(const CEditorInstance* instance, bool text_size, int32_t* width);

}  // namespace qd
