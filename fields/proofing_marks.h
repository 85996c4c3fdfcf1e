// The proofing-mark operations the text store calls.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "fields/proofing_mark.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The number of marks that start at or before the 1-based position (the index of the last
// of them) and whether the position lies inside that mark.
int FindMarkAtPos(const ProofingMark* marks, int position, int count, bool* inside);
// Removes the marks between two 1-based positions; with shift, later marks move down by
// to - from. 0 or the growable array's error.
[[nodiscard]] ErrorCode RemoveMarksInRange(CTextBlock* block, int from, int to, bool shift);
// Least form: the host checking callback is not called yet; 0.
[[nodiscard]] ErrorCode RecheckAfterEdit(CTextBlock* block, int offset, int count, CEditorInstance* instance);

}  // namespace qd
