// The proofing marks of the text blocks: the host's checker over edited phrases, lookup,
// removal and the numbering of marks across the document.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "fields/proofing_mark.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr ErrorCode kErrorCheckItemOutside = 0x1F44;
constexpr ErrorCode kErrorRecheck = 0x1F45;
constexpr ErrorCode kErrorMarksInsert = 0x3F40;

// The number of marks that start at or before the 1-based position (the index of the last
// of them) and whether the position lies inside that mark.
int FindMarkAtPos(const ProofingMark* marks, int position, int count, bool* inside);
// Removes the marks between two 1-based positions; with shift, later marks move down by
// to - from. 0 or the growable array's error.
[[nodiscard]] ErrorCode RemoveMarksInRange(CTextBlock* block, int from, int to, bool shift);
// After an edit that ends at the 0-based block offset (count characters inserted before it
// when positive): re-checks the phrases around it with the host's checker.
[[nodiscard]] ErrorCode RecheckAfterEdit(CTextBlock* block, int offset, int count, CEditorInstance* instance);
// Inserts marks in start order, behind those that start at the same place; 0x3F40 above
// 65535 at once.
[[nodiscard]] ErrorCode InsertProofingMarks(CTextBlock* block, const std::vector<ProofingMark>& added);
// Empties every block's marks.
void ClearAllMarks(CEditorInstance* instance);

}  // namespace qd
