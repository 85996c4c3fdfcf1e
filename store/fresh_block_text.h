// Filling a fresh block with text in one go: the road of a load into an empty document,
// where the text of a whole piece goes into a block that holds nothing yet.
//
// The fill leaves the block, its references and the instance exactly as InsertDeleteText of
// the same text at offset 0 would (same text, runs, paragraph entries, line entries, section
// entries and bits), reading the text once to copy and check it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// True when the block holds no text and nothing that an insertion would have to move: one
// empty run that starts no field, one paragraph entry, one line, one section entry, no
// anchors, cells, elements or proofing marks, and no range field anywhere in the document.
bool IsFreshTextBlock(const CEditorInstance* instance, const CTextBlock* block);

// Puts count units (at an even address) into a fresh block. *refused is set, and nothing
// changes, when a unit is a control a block may not hold. A failed allocation changes
// nothing either and answers the insertion's code.
[[nodiscard]] ErrorCode FillFreshTextBlock(CEditorInstance* instance, CTextBlock* block, const WCHAR* text,
                                           uint32_t count, bool* refused);

}  // namespace qd
