// The edge characters of a laid-out line, which the caret never enters: a count of them
// stored with the line, at its start (leading), its end (trailing) or both, and whether the
// line is laid out right to left. Trailing edge characters stand before the character that
// ends the line (a paragraph mark or the blank of a wrap), which is not one of them.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;

constexpr int kLeadingEdge = 1;
constexpr int kTrailingEdge = 2;

// The leading (side 1) or trailing (side 2) edge count of the 1-based line, 0 for none.
int GetLineEdgeCount(const CTextBlock* block, int32_t line, int side);
// The offset of the character that ends the line (a break), or the next line's start when
// the line ends without one.
int GetLineEndOffset(const CTextBlock* block, int32_t line);
// True when the offset lies inside or after the line's edge characters, or the line is
// beyond the block's line table.
bool IsInLineEdge(const CTextBlock* block, int offset, int32_t line);
bool IsLineRightToLeft(const CTextBlock* block, int32_t line);

}  // namespace qd
