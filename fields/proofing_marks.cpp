// Proofing marks of a block: lookup and removal; the recheck is a least form.
#include "fields/proofing_marks.h"

#include "store/text_block.h"

namespace qd {

int FindMarkAtPos(const ProofingMark* marks, int position, int count, bool* inside) {
  int found = 0;
  while (found < count && marks[found].start <= position) ++found;
  if (inside != nullptr) *inside = found > 0 && position <= marks[found - 1].end;
  return found;
}

ErrorCode RemoveMarksInRange(CTextBlock* block, int from, int to, bool shift) {
  GrowableArray<ProofingMark>& marks = block->proofing_marks;
  const int removed_span = to - from;
  uint16_t kept = 0;
  for (uint16_t i = 0; i < marks.count; ++i) {
    ProofingMark mark = marks[i];
    const bool touched = mark.end > from && mark.start <= to;
    if (touched) continue;
    if (shift && mark.start > to) {
      mark.start = static_cast<uint16_t>(mark.start - removed_span);
      mark.end = static_cast<uint16_t>(mark.end - removed_span);
    }
    marks[kept++] = mark;
  }
  if (kept == marks.count) return kOk;
  return marks.Remove(kept, static_cast<uint16_t>(marks.count - kept));
}

ErrorCode RecheckAfterEdit(CTextBlock* /*block*/, int /*offset*/, int /*count*/, CEditorInstance* /*instance*/) {
  return kOk;
}

}  // namespace qd
