/*
 * Re-checks text with the host's checker and repaints the characters concerned. A check can be
 * asked for at a block offset, through a pending bit that is used up once, or for a whole field;
 * each road ends in RecheckAfterEdit, followed by an invalidation in document positions.
 */
#include "fields/proofing_recheck.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "fields/field_lookup.h"
#include "fields/proofing_marks.h"
#include "render/char_range_invalidation.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourParagraphRecheck = 0x1000000;

bool InDocument(const CEditorInstance* instance, const CTextBlock* block) {
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b == block) return true;
  }
  return false;
}

}  // namespace

int RecheckParagraphAt(HWND window, CEditorInstance* instance, CTextBlock* block, int offset) {
  if (instance->check_callback == nullptr || block == nullptr) return offset;
  const int at = std::clamp(offset, 0, static_cast<int>(block->length));
  (void)RecheckAfterEdit(block, at, 0, instance);
  const WCHAR* text = block->chars();
  int start = at;
  while (start > 0 && text[start - 1] != 10) --start;
  int end = at;
  while (end < block->length && text[end] != 10) ++end;
  const int32_t base = GetBlockStartPos(instance, block);
  InvalidateCharRange(window, instance, nullptr, base + start, base + end);
  return 0;
}

void RunPendingParagraphCheck(HWND window, CEditorInstance* instance, const CTextBlock* block, int offset) {
  if ((instance->behaviour_options & kBehaviourParagraphRecheck) == 0) return;
  // Cleared ahead of the block test, so a request whose block has gone is dropped instead of kept.
  instance->behaviour_options &= ~kBehaviourParagraphRecheck;
  // The block may have been removed since; InDocument only compares the pointer and never reads
  // through it.
  if (block == nullptr || !InDocument(instance, block)) return;
  (void)RecheckParagraphAt(window, instance, const_cast<CTextBlock*>(block), offset);
}

bool RecheckField(HWND window, CEditorInstance* instance, uint16_t field_id) {
  FieldLocator where{};
  if (field_id == 0 || !FindField(instance, field_id, &where, nullptr)) return false;
  if (instance->check_callback == nullptr) return true;
  for (CTextBlock* block = where.first_block; block != nullptr; block = block->next) {
    // first_start is 1-based, from is an offset. Passing to - from as the count makes the field's
    // whole part count as edited, so ignored marks inside it lose their flag.
    const int from = block == where.first_block ? where.first_start - 1 : 0;
    const int to = block == where.last_block ? where.last_index : block->length;
    if (to > from) (void)RecheckAfterEdit(block, to, to - from, instance);
    if (block == where.last_block) break;
  }
  InvalidateCharRange(window, instance, nullptr, where.doc_start - 1, where.doc_end);
  return true;
}

}  // namespace qd
