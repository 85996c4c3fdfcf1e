// Inserting and removing line entries of a block's line table when paragraphs come and go.
//
// The table keeps line_count + 1 records (the trailing record last) and at least one line;
// every paragraph keeps at least one line. New entries are flagged not laid out.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CTextBlock;

// p = 0: k fresh entries before line i. p != 0 (k paragraph marks inserted after paragraph
// p): each new paragraph p + 1 .. p + k gets an entry (paragraph p's last line is handed to
// the first of them when p has two or more lines); later entries' paragraphs rise by k.
[[nodiscard]] ErrorCode InsertLineEntries(CTextBlock* block, uint16_t p, int32_t i, int32_t k);
// p != 0: removes the lines of paragraphs p .. p + k - 1; later paragraphs drop by k.
// p = 0: removes k lines from line i.
[[nodiscard]] ErrorCode RemoveLineEntries(CTextBlock* block, uint16_t p, int32_t i, int32_t k);

}  // namespace qd
