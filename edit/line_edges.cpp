/*
 * Tells which offsets at the two ends of a laid-out line the caret must keep out of, working from
 * the block's line table. SplitEdges turns a line's packed word into a leading and a trailing
 * count, and the count query and the offset test both go through it, so they agree. Line numbers
 * are 1-based, and the table needs one entry beyond the last line, since its first_char closes
 * that line.
 */
#include "edit/line_edges.h"

#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "store/text_block.h"

namespace qd {
namespace {

// The split of a stored edge word: the kind decides where the count lies, both sides
// sharing it as the line formatter shares hidden characters.
void SplitEdges(uint16_t word, int* leading, int* trailing) {
  const int count = word & kHiddenCountMask;
  switch (word & kAlignMask) {
    case kAlignRight:
      *leading = count;
      *trailing = 0;
      return;
    // An odd count gives its extra character to the end: 5 becomes 2 leading and 3 trailing.
    case kAlignCentre:
      *leading = count / 2;
      *trailing = count - count / 2;
      return;
    default:
      *leading = 0;
      *trailing = count;
      return;
  }
}

}  // namespace

int GetLineEdgeCount(const CTextBlock* block, int32_t line, int side) {
  if (block == nullptr || line < 1 || line > block->line_count) return 0;
  int leading = 0;
  int trailing = 0;
  SplitEdges(block->Line(static_cast<uint32_t>(line)).hidden_chars, &leading, &trailing);
  return side == kLeadingEdge ? leading : trailing;
}

// Checks neither block nor line, so the caller must, as IsInLineEdge does.
int GetLineEndOffset(const CTextBlock* block, int32_t line) {
  const int first = block->Line(static_cast<uint32_t>(line)).first_char;
  const int next = block->Line(static_cast<uint32_t>(line + 1)).first_char;
  // An empty line, or a next start beyond the text, has no last character to read.
  if (next <= first || next > block->length) return next;
  const WCHAR c = block->chars()[next - 1];
  const bool breaks = c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 32;
  return breaks ? next - 1 : next;
}

bool IsInLineEdge(const CTextBlock* block, int offset, int32_t line) {
  if (block == nullptr || line < 1 || line > block->line_count) return true;
  int leading = 0;
  int trailing = 0;
  SplitEdges(block->Line(static_cast<uint32_t>(line)).hidden_chars, &leading, &trailing);
  const int first = block->Line(static_cast<uint32_t>(line)).first_char;
  const int end = GetLineEndOffset(block, line);
  if (leading > 0 && offset >= first && offset < first + leading) return true;
  // With end 19 and trailing 3, offsets 17 to 19 are inside and 16 is still open to the caret.
  return trailing > 0 && offset > end - trailing && offset <= end;
}

bool IsLineRightToLeft(const CTextBlock* block, int32_t line) {
  if (block == nullptr || line < 1 || line > block->line_count) return false;
  return (block->Line(static_cast<uint32_t>(line)).flags & kLineRightToLeft) != 0;
}

}  // namespace qd
