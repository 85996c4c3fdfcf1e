/*
 * Turns the records made around an input method composition into ordinary ones. A start that
 * opened no composition is dropped or becomes a deletion; a finished composition becomes the
 * typing of its text, read from the block between the start position and the caret. The start
 * record is always changed before records are removed from the list.
 */
#include "undo/ime_undo.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "edit/ime_composition.h"
#include "edit/selection_positions.h"
#include "io/selection_text.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint16_t kTextAsStored = 9;  // UTF-16, breaks as the block holds them
constexpr uint32_t kKindDeletion = 2;

}  // namespace

bool IsComposing(const CEditorInstance* instance) {
  return (instance->state_bits & composition_bits::kComposing) != 0;
}

void CompleteImeStartRecord(CEditorInstance* instance, UndoList* list, UndoRecord* records) {
  // An open composition keeps its start record for CompleteImeRecord; position 0 would index
  // before the array.
  if (IsComposing(instance) || list->position == 0) return;
  UndoRecord& start = records[list->position - 1];
  SelectionPositions now{};
  GetSelectionPositions(instance, &now);
  // A selection recorded before and none now means the text was deleted, so the record must stay
  // to bring it back.
  if (start.caret_position != start.anchor_position && now.caret == now.anchor) {
    start.replay_message = WM_CLEAR;
    start.kind = kKindDeletion;
    return;
  }
  // Record numbers count from 1 here: position 4 is records[3], the start itself.
  RemoveUndoRecordsFrom(list, list->position);
}

ErrorCode CompleteImeRecord(CEditorInstance* instance, UndoList* list, UndoRecord* records) {
  if (list->count < 2 || list->position != list->count) return undo_error::kImeMismatch;
  UndoRecord& end = records[list->count - 1];
  UndoRecord& start = records[list->count - 2];
  if (end.caret_position != end.anchor_position || start.replay_message != WM_IME_STARTCOMPOSITION) {
    return undo_error::kImeMismatch;
  }
  uint16_t start_offset = 0;
  const CTextBlock* block =
      FindBlockAtPos(instance, std::min(start.caret_position, start.anchor_position), &start_offset);
  const uint16_t caret_offset = instance->caret.offset;
  // The text is read from one block only, so a caret in another block or before the start is a
  // mismatch.
  if (block == nullptr || block != instance->caret.block || start_offset > caret_offset) {
    return undo_error::kImeMismatch;
  }
  if (start_offset == caret_offset) {
    // Nothing was composed. A start that deleted a selection changed the document all the
    // same: its record stays, as the deletion it was, so the text can still come back.
    if (start.caret_position == start.anchor_position) {
      // With count 5 the start is number 4 and the end number 5; removing from 4 takes both,
      // removing from 5 only the end.
      RemoveUndoRecordsFrom(list, list->count - 1);
    } else {
      start.replay_message = WM_CLEAR;
      start.kind = kKindDeletion;
      RemoveUndoRecordsFrom(list, list->count);
    }
    return kOk;
  }
  std::vector<uint8_t> text;
  // The first character is counted from 1: start offset 4 and caret offset 7 give characters 5 to
  // 7.
  const ErrorCode rc = ConvertBlockTextToPlain(block, uint32_t{start_offset} + 1, caret_offset, kTextAsStored, &text);
  if (rc != kOk) return rc;
  HGLOBAL copy = AllocCopyBlock(text.data(), text.size());
  if (copy == nullptr) return undo_error::kNoMemory;
  if (start.lparam_block != nullptr) GlobalFree(start.lparam_block);
  start.lparam_block = copy;
  start.replay_message = WM_CHAR;
  RemoveUndoRecordsFrom(list, list->count);
  return kOk;
}

}  // namespace qd
