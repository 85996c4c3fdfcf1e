// Paragraph entries through edits: splitting at inserted paragraph marks and joining over
// deleted ones, with the line entries of the paragraphs that come and go.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CTextBlock;

constexpr int kParagraphShiftFailed = 0;
constexpr int kParagraphShiftDone = 1;
constexpr int kParagraphShiftListChanged = 2;

// 0 failure, 1 done, 2 done and a numbered paragraph was split or joined.
int ShiftParagraphsForEdit(CTextBlock* block, int count, const WCHAR* text, int offset, uint32_t edit_flags);
// k marks among n characters inserted at offset p into paragraph i (1-based). On failure
// nothing is left changed: no line entry and no reference is added.
[[nodiscard]] ErrorCode InsertParagraphEntries(int k, uint16_t i, CTextBlock* block, const WCHAR* characters,
                                               int n, int p);
// Joins entries i..e after m characters were deleted across them.
int RemoveParagraphEntries(CTextBlock* block, uint16_t i, uint16_t e, int m, uint32_t edit_flags);

}  // namespace qd
