// Line entries that follow paragraph entries through edits.
#include "layout/line_table_edit.h"

#include "store/store_errors.h"
#include "store/text_block.h"

namespace qd {
namespace {

namespace err = store_errors;

// The 1-based last line of paragraph p; 0 when p has none.
int32_t LastLineOfParagraph(const CTextBlock* block, uint16_t p) {
  // Paragraph numbers up to p count. When p has no line of its own, the last line of an earlier
  // paragraph is found, and new entries go behind that one.
  int32_t last = 0;
  for (int32_t line = 1; line <= block->line_count; ++line) {
    if (block->lines[line - 1].paragraph <= p) last = line;
  }
  return last;
}

void MoveRowReferences(CTextBlock* block, int32_t from_line, int32_t first_moved, int32_t delta) {
  for (uint32_t index = static_cast<uint32_t>(from_line); index < block->lines.size(); ++index) {
    LineEntry& line = block->lines[index];
    if (line.row_reference >= first_moved) line.row_reference += delta;
  }
}

}  // namespace

// With p = 0, k entries go in at line i and paragraph numbers stay. Otherwise k paragraphs are
// inserted behind paragraph p, each with one line.
ErrorCode InsertLineEntries(CTextBlock* block, uint16_t p, int32_t i, int32_t k) {
  if (k <= 0) return kOk;
  if (p == 0) {
    // Copied by value, because the insertion shifts the entries and may move them in memory.
    const LineEntry model = block->lines[static_cast<uint32_t>(i - 1)];
    if (!block->lines.InsertZeroed(static_cast<uint32_t>(i - 1), static_cast<uint32_t>(k))) return err::kLineGrow;
    for (int32_t n = 0; n < k; ++n) block->lines[static_cast<uint32_t>(i - 1 + n)] = MakeLineLike(model, model.paragraph);
    block->line_count += k;
    MoveRowReferences(block, i - 1 + k, i, k);
    return kOk;
  }
  const int32_t last = LastLineOfParagraph(block, p);
  const int32_t first_of_p = last == 0 ? 0 : last - 1;
  const bool hand_over = last >= 2 && block->lines[static_cast<uint32_t>(first_of_p - 1)].paragraph == p &&
                         block->lines[static_cast<uint32_t>(last - 1)].paragraph == p;
  const int32_t added = hand_over ? k - 1 : k;
  const LineEntry model = block->lines[static_cast<uint32_t>(last > 0 ? last - 1 : 0)];
  if (added > 0 && !block->lines.InsertZeroed(static_cast<uint32_t>(last), static_cast<uint32_t>(added))) {
    return err::kLineGrow;
  }
  // Runs before the new numbers are given out and includes the trailing entry, which must stay in
  // step.
  for (uint32_t index = static_cast<uint32_t>(last + added); index < block->lines.size(); ++index) {
    block->lines[index].paragraph = static_cast<uint16_t>(block->lines[index].paragraph + k);
  }
  int32_t next_paragraph = p + 1;
  if (hand_over) {
    // The handed line keeps its layout: it is not new, and the loop may take it over when
    // the new breaks meet it.
    block->lines[static_cast<uint32_t>(last - 1)].paragraph = static_cast<uint16_t>(next_paragraph++);
  }
  for (int32_t n = 0; n < added; ++n) {
    block->lines[static_cast<uint32_t>(last + n)] = MakeLineLike(model, static_cast<uint16_t>(next_paragraph++));
  }
  block->line_count += added;
  MoveRowReferences(block, last + added, last + 1, added);
  return kOk;
}

ErrorCode RemoveLineEntries(CTextBlock* block, uint16_t p, int32_t i, int32_t k) {
  if (k <= 0) return kOk;
  int32_t first = i;
  int32_t count = k;
  if (p != 0) {
    // The lines of paragraphs p to p + k - 1 are taken as one unbroken run, described by its first
    // line and its length.
    first = 0;
    count = 0;
    for (int32_t line = 1; line <= block->line_count; ++line) {
      const uint16_t paragraph = block->lines[static_cast<uint32_t>(line - 1)].paragraph;
      if (paragraph < p || paragraph > p + k - 1) continue;
      if (first == 0) first = line;
      ++count;
    }
  }
  // Never remove the last line: a block keeps at least one.
  if (count >= block->line_count) count = block->line_count - 1;
  if (first >= 1 && count > 0) {
    block->lines.Erase(static_cast<uint32_t>(first - 1), static_cast<uint32_t>(count));
    block->line_count -= count;
    for (uint32_t index = static_cast<uint32_t>(first - 1); index < block->lines.size(); ++index) {
      LineEntry& line = block->lines[index];
      if (line.row_reference >= first + count - 1 && line.row_reference > 0) line.row_reference -= count;
    }
  }
  if (p != 0) {
    // Runs even if no line was found, since the later paragraphs still move down by k.
    for (uint32_t index = first >= 1 ? static_cast<uint32_t>(first - 1) : 0; index < block->lines.size(); ++index) {
      if (block->lines[index].paragraph >= p + k) {
        block->lines[index].paragraph = static_cast<uint16_t>(block->lines[index].paragraph - k);
      }
    }
  }
  return kOk;
}

}  // namespace qd
