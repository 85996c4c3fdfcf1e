/*
 * Handles the keys and typed text that meet a footnote reference. Two functions answer from the
 * footnote range list, whose entries hold document positions; the other two look at the character
 * runs of one block, where offsets count within that block. They share no state beyond the
 * instance, and their results tell the caller whether something was selected or deleted, or which
 * offset to go on with.
 */
#include "fields/footnote_keys.h"

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "format/style_sheet.h"
#include "store/char_run.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourEmptyRunsPending = 0x2000;
constexpr uint16_t kReferenceLook = 0x81;  // superscript and the reference mark

}  // namespace

bool HasFootnotes(const CEditorInstance* instance) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  return list != nullptr && list->count > 0;
}

bool ExpandCaretOverFootnoteRef(CEditorInstance* instance, int key) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr || list->count == 0 || instance->caret.block == nullptr) return false;
  // Only a collapsed selection is widened; an existing one stays as it is.
  if (instance->caret.block != instance->anchor.block || instance->caret.offset != instance->anchor.offset) return false;
  const int32_t at = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  for (uint16_t i = 0; i < list->count; ++i) {
    const RangeFieldEntry& e = list->entries[i];
    // An empty range has nothing to select, and both of its ends would match the same key
    // position.
    if (e.end <= e.start) continue;
    // For a reference at 10 to 12, Backspace at 12 passes 10 and +2, while Delete at 10 passes 12
    // and -2: the sign of the length tells on which side the anchor lies.
    if (key == kFootnoteKeyBackspace && e.end == at) {
      (void)SetSelectionNoRedraw(instance, e.start, e.end - e.start);
      return true;
    }
    if (key == kFootnoteKeyDelete && e.start == at) {
      (void)SetSelectionNoRedraw(instance, e.end, e.start - e.end);
      return true;
    }
  }
  return false;
}

int ResetFormatAfterFootnoteRef(CEditorInstance* instance, CTextBlock* block, int offset, int mode) {
  if (block == nullptr || block->runs.empty()) return offset;
  const uint16_t k = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
  const CharRun& run = block->Run(k);
  if ((run.effects & kEffectFootnoteReference) == 0 || run.length == 0) return offset;
  if (mode == 1) offset = RunLast(run);
  if (offset != RunLast(run)) {
    // Run starts count from 1, so a start of 5 gives offset 4 and returns. A start of 1 gives 0,
    // where no run lies in front to type into, so an empty run is made below.
    offset = run.start - 1;
    if (offset != 0) return offset;
  }
  StyleNode* root = nullptr;
  {
    SheetLock lock(instance->style_sheet);
    if (lock.get() != nullptr) root = lock.get()->character_root;
  }
  // Without a character root style the offset still holds, but no empty run is made.
  if (root == nullptr) return offset;
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  change.style = root;
  if (ApplyCharFormatAtPos(block, offset, nullptr, nullptr, instance->formatting_device, &change, kTypingPlain) ==
      kOk) {
    // The reference's look is set on its runs, not only by its style: the new empty run must
    // not carry it over.
    const uint16_t made = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
    // Only an empty run loses the look; a run with text found here keeps its effects.
    if (block->Run(made).length == 0) block->Run(made).effects &= static_cast<uint16_t>(~kReferenceLook);
    instance->behaviour_options |= kBehaviourEmptyRunsPending;
  }
  return offset;
}

bool RemoveEmptyFootnoteRefRun(CEditorInstance* instance) {
  CTextBlock* block = instance->caret.block;
  // A block's only run stays, even when it is an empty reference run.
  if (block == nullptr || block->run_count() < 2) return false;
  const uint16_t k = FindRunAtPos(block->runs.data(), instance->caret.offset, block->run_count(), 0);
  const CharRun& run = block->Run(k);
  if (run.length != 0 || (run.effects & kEffectFootnoteReference) == 0) return false;
  return DeleteRuns(block, k, k) == kOk;
}

}  // namespace qd
