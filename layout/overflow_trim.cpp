// Trimming input that does not fit (see overflow_trim.h).
#include "layout/overflow_trim.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "edit/ime_composition.h"
#include "layout/caret.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qdwin/user.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {
namespace {

using namespace layout_bits;

bool MayBeep(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourNoBeep) == 0; }

void PlaceBoth(CEditorInstance* instance, CTextBlock* block, uint16_t offset) {
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  const int32_t line = caret.line;
  caret.line = std::min(std::max<int32_t>(line, 1), block->line_count);
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = block;
  anchor.offset = offset;
  instance->anchor = anchor;
}

// Deletes the n characters before the caret, in the caret's block first and then in the
// blocks before it; false when the store refused.
bool DeleteBeforeCaret(CEditorInstance* instance, int32_t n) {
  CTextBlock* block = instance->caret.block;
  int32_t offset = instance->caret.offset;
  while (n > 0 && block != nullptr) {
    const int32_t here = std::min(n, offset);
    if (here > 0) {
      if (InsertDeleteText(instance, block, offset, -here, nullptr, true, 0) != kOk) return false;
      offset -= here;
      n -= here;
    }
    PlaceBoth(instance, block, static_cast<uint16_t>(offset));
    if (n == 0 || block->prev == nullptr) break;
    // Go on in the previous block before its closing paragraph mark stays untouched: the
    // mark separates the blocks and belongs to no insertion that ended in this one.
    CTextBlock* previous = block->prev;
    if (previous->length == 0) break;
    block = previous;
    offset = previous->length - 1;
    --n;  // the separating mark counted as inserted
  }
  return true;
}

}  // namespace

void TrimOverflowInput(HWND window, HDC /*dc*/, CEditorInstance* instance, bool reformat) {
  const int32_t n = instance->pending_insertion_length;
  bool beeped = false;
  if (CompleteImeComposition(window, 0) != 0 && n == 0 && MayBeep(instance)) {
    MessageBeep(MB_OK);
    beeped = true;
  }
  if (n > 0) {
    const CaretPosition before = instance->caret;
    instance->pending_insertion_length = 0;
    if (DeleteBeforeCaret(instance, n)) {
      ShowOwnCaret(window, instance);
      if (MayBeep(instance) && !beeped) MessageBeep(MB_OK);
      if (reformat) {
        CaretPosition caret = instance->caret;
        const int32_t line = caret.line;
        caret.line = std::min(line, caret.block->line_count);
        instance->caret = caret;
        (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
      }
    } else {
      instance->caret = before;
    }
  }
  instance->pending_insertion_length = 0;
}

}  // namespace qd
