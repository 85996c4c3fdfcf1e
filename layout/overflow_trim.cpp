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

// Deletes up to n characters before the caret, never before the start of the caret's block,
// and moves caret and anchor back by exactly what it deleted. The characters deleted; 0 when
// the store refused (then nothing moved).
int32_t DeleteBeforeCaret(CEditorInstance* instance, int32_t n) {
  CTextBlock* block = instance->caret.block;
  const int32_t offset = instance->caret.offset;
  const int32_t count = std::min({n, offset, int32_t{0x7FFF}});
  if (block == nullptr || count <= 0) return 0;
  if (InsertDeleteText(instance, block, offset, -count, nullptr, true, 0) != kOk) return 0;
  PlaceBoth(instance, block, static_cast<uint16_t>(offset - count));
  return count;
}

}  // namespace

void TrimOverflowInput(HWND window, HDC /*dc*/, CEditorInstance* instance, bool reformat) {
  const int32_t n = instance->pending_insertion_length;
  bool beeped = false;
  if (CompleteImeComposition(window, 0) != 0 && n == 0 && MayBeep(instance)) {
    MessageBeep(MB_OK);
    beeped = true;
  }
  instance->pending_insertion_length = 0;
  if (n > 0) {
    const int32_t deleted = DeleteBeforeCaret(instance, n);
    ShowOwnCaret(window, instance);
    if (MayBeep(instance) && !beeped) MessageBeep(MB_OK);
    // Only a deletion changes what the pass would find; without one a second pass would
    // end where this one did.
    if (reformat && deleted > 0) {
      CaretPosition caret = instance->caret;
      const int32_t line = caret.line;
      caret.line = std::max(1, std::min(line, caret.block->line_count));
      instance->caret = caret;
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    }
  }
  instance->pending_insertion_length = 0;
}

}  // namespace qd
