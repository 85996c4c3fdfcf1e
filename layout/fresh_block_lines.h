// Line entries for the paragraphs of a fresh block filled in one go.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CTextBlock;

// The entries InsertLineEntries(block, 1, 0, k) gives a block of one line (and the trailing
// record): one not laid out for each of the k paragraphs after the first, written once
// rather than zero-filled first. kLineGrow, with nothing changed, when there is no room.
[[nodiscard]] ErrorCode AddLinesForNewParagraphs(CTextBlock* block, int32_t k);

}  // namespace qd
