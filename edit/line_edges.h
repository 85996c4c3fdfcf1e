// The edge characters of a laid-out line, which the caret never enters: a count of them
// stored with the line, at its start (leading), its end (trailing) or both, and whether the
// line is laid out right to left.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;
struct LineEntry;

constexpr int kLeadingEdge = 1;
constexpr int kTrailingEdge = 2;

// The leading (side 1) or trailing (side 2) edge count of the 1-based line, 0 for none.
int GetLineEdgeCount(const CTextBlock* block, int32_t line, int side);
// True when the offset lies inside the line's edge characters, or the line is beyond the
// line table (count lines).
bool IsInLineEdge(const LineEntry* lines, int offset, int32_t line, int32_t count);
bool IsLineRightToLeft(const CTextBlock* block, int32_t line);

}  // namespace qd
