/*
 * Takes the selected text out in one deletion inside a single block. A selection over several
 * blocks is first reduced to that case by dropping the blocks between and merging the ends, after
 * which the end offset is counted from the start of the first block. Caret and anchor are then set
 * to the cut and the block's styles applied again.
 */
#include "io/insert_selection_removal.h"

#include "core/editor_instance.h"
#include "core/errors.h"
#include "edit/selection.h"
#include "fields/range_field_list.h"
#include "fields/range_field_shift.h"
#include "format/style_application.h"
#include "qdwin/windows.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourNoBeep = 0x40000;

// Error 896 with status 2 gives 0x03800002, so a caller must look at the high word before it
// trusts the status.
uint32_t Result(ErrorCode rc, uint32_t status) { return (uint32_t{rc} << 16) | status; }

void PlaceCaretAndAnchor(CEditorInstance* instance, CTextBlock* block, uint16_t offset) {
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = block;
  anchor.offset = offset;
  instance->anchor = anchor;
}

// The blocks strictly between first and last leave whole (their range fields move with
// them), then last joins first.
ErrorCode JoinEnds(CEditorInstance* instance, CTextBlock* first, CTextBlock* last) {
  while (first->next != last) {
    CTextBlock* middle = first->next;
    // Position and length are read while the block is still in the chain, since the range fields
    // are shifted before it is deleted.
    const int32_t end = GetBlockEndPos(instance, middle);
    const int length = middle->length;
    for (RangeFieldList* list : instance->range_fields) {
      if (list == nullptr || list->count == 0) continue;
      const ErrorCode rc = ShiftRangeFieldsForEdit(list, instance, -length, end, 0);
      if (rc != kOk) return rc;
    }
    const ErrorCode rc = DeleteTextBlock(instance, middle, true);
    if (rc != kOk) return rc;
    instance->document_length -= length;
  }
  return MergeTextBlocks(instance, first, last);
}

}  // namespace

void BeepUnlessQuiet(const CEditorInstance* instance) {
  if ((instance->behaviour_options & kBehaviourNoBeep) == 0) MessageBeep(0);
}

int32_t SelectedLength(const CEditorInstance* instance) {
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == nullptr || range.block_b == nullptr) return 0;
  // End position less length gives a block's start. With A ending at 100, 40 long, offset 10, and
  // B ending at 150, 50 long, offset 5, this is 105 - 70 = 35.
  return (GetBlockEndPos(instance, range.block_b) - range.block_b->length + range.offset_b) -
         (GetBlockEndPos(instance, range.block_a) - range.block_a->length + range.offset_a);
}

uint32_t RemoveSelectionForInsert(HWND /*window*/, CEditorInstance* instance, uint32_t flags) {
  if (instance->behaviour_options & kBehaviourReadOnly) {
    BeepUnlessQuiet(instance);
    return 0;
  }
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == nullptr || (range.block_a == range.block_b && range.offset_a == range.offset_b)) return 1;
  CTextBlock* block = range.block_a;
  int to = range.offset_b;
  ErrorCode rc = kOk;
  if (range.block_a != range.block_b) {
    // The length is read before the merge lengthens this block.
    const int first_length = range.block_a->length;
    rc = JoinEnds(instance, range.block_a, range.block_b);
    to = first_length + range.offset_b;
  }
  // The negative count deletes back from the end: a first block of 40 with offsets 10 and 5 gives
  // an end of 45 and a count of -35.
  if (rc == kOk) rc = InsertDeleteText(instance, block, to, range.offset_a - to, nullptr, true, flags & 0x8000000);
  // Caret and anchor move even when the deletion failed, so that neither stays on a block that
  // JoinEnds has removed.
  PlaceCaretAndAnchor(instance, block, range.offset_a);
  const ErrorCode styles = ReapplyStyles(instance, block);
  if (rc == kOk) rc = styles;
  return Result(rc, 2);
}

}  // namespace qd
