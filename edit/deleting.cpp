/*
 * Deletes the selection or the character after the caret, and repairs styles, sections, fields and
 * tables around the cut. The functions come in layers: the unformatted ones change the text,
 * DeleteSelectedText adds the layout pass, and ClearSelectionOrChar adds the notices to the host.
 * They share pending_insertion_length, the net length change the next layout pass has to account
 * for, and layout_request_bits, which tell that pass how far to go. Positions, field ids and table
 * ids needed afterwards are read before the text changes, because the blocks they come from may be
 * gone later.
 */
#include "edit/deleting.h"

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/field_run_rules.h"
#include "edit/selection.h"
#include "edit/selection_positions.h"
#include "fields/edit_permissions.h"
#include "fields/field_notices.h"
#include "fields/field_services.h"
#include "fields/range_field_list.h"
#include "fields/range_field_shift.h"
#include "fields/tracked_changes.h"
#include "fields/typing_field_services.h"
#include "format/style_application.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/recalc_queue.h"
#include "tables/table_announcements.h"
#include "tables/typing_table_services.h"
#include "xml/xml_edit_keys.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr uint32_t kCrossedSections = kRequestFromSectionStart;  // set by the store's edit
constexpr int kXmlDeleteKey = 12;
constexpr uint32_t kNextLineKeepsCellEnd = 0x1000;  // table bit of a next line that a Delete may not join up

bool IsTracked(const CEditorInstance* instance, uint32_t flags) {
  // Both are needed: the document's switch and the caller's consent. Without the flag a deletion
  // is carried out for real even while changes are tracked.
  return instance->track_changes != 0 && (flags & delete_flags::kMayBeTracked) != 0;
}

// The blocks strictly between the first and the last go whole; range fields move as each
// block's characters leave. Then the last block joins the first.
ErrorCode RemoveWholeBlocks(CEditorInstance* instance, CTextBlock* first, CTextBlock* last, int32_t* removed) {
  // The last block must come after the first in the chain. first->next is read afresh each round
  // because the block just handled has been freed. Middle blocks of 20 and 30 characters add 50 to
  // *removed and take 50 off document_length.
  while (first->next != last) {
    CTextBlock* middle = first->next;
    const int32_t end = GetBlockEndPos(instance, middle);
    const int length = middle->length;
    // The shift needs the block's end position as it was before the removal, so it comes ahead of
    // DeleteTextBlock.
    for (RangeFieldList* list : instance->range_fields) {
      if (list == nullptr || list->count == 0) continue;
      const ErrorCode rc = ShiftRangeFieldsForEdit(list, instance, -length, end, 0);
      if (rc != kOk) return rc;
    }
    const ErrorCode rc = DeleteTextBlock(instance, middle, true);
    // On an error the blocks already removed stay removed, and *removed counts just those.
    if (rc != kOk) return rc;
    instance->document_length -= length;
    *removed += length;
  }
  return MergeTextBlocks(instance, first, last);
}

// After a deletion: the caret block's styles, and its sections when the edit crossed one.
ErrorCode RepairAfterDeletion(CEditorInstance* instance, CTextBlock* block) {
  // A style error does not stop the section and table repair; the first error is the one returned.
  ErrorCode rc = ReapplyStyles(instance, block);
  if ((instance->layout_request_bits & kCrossedSections) != 0 && block->prev != nullptr) {
    const ErrorCode sync = SyncSectionsAcrossBlocks(instance, block, true);
    if (rc == kOk) rc = sync;
  }
  if (block->cell_count() > 0) (void)MergeTableParts(nullptr, block);
  return rc;
}

bool IsLastCharOfLine(const CTextBlock* block, int32_t line, int offset) {
  const int next_start = line < block->line_count ? block->Line(static_cast<uint32_t>(line) + 1).first_char : block->length;
  return offset + 1 == next_start;
}

}  // namespace

uint32_t DeleteSelectedTextUnformatted(CEditorInstance* instance, uint32_t flags) {
  const bool put_back = (flags & delete_flags::kPutBackAtOnce) != 0;
  // The put-back flag concerns only the field step at the end, so it is taken out before the flags
  // go on to the store.
  flags &= ~delete_flags::kPutBackAtOnce;
  if (IsSelectionEmpty(instance)) return 0;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  // Both positions are taken while the blocks still exist; the end could not be worked out once
  // the last block has been merged.
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
  const bool tracked = IsTracked(instance, flags);
  std::vector<uint32_t> fields;  // to tell the host which fields the deletion took
  const bool listed = instance->field_count > 0 && ListFieldIds(instance, &fields);
  int32_t removed_blocks = 0;
  ErrorCode rc = kOk;
  CTextBlock* block = range.block_a;
  int to = range.offset_b;
  if (range.block_a != range.block_b && !tracked) {
    // Read before the merge, which lengthens the block. With a first block of 10 selected from
    // offset 4 and a last block selected up to 3, the cut ends at 13 in the merged block, and 4 -
    // 13 = -9 characters go.
    const int first_length = range.block_a->length;
    rc = RemoveWholeBlocks(instance, range.block_a, range.block_b, &removed_blocks);
    to = first_length + range.offset_b;
  }
  if (rc == kOk && (range.block_a == range.block_b || !tracked)) {
    // A negative count removes the characters before the given position, here from offset_a up to
    // the cut's end.
    rc = InsertDeleteText(instance, block, to, range.offset_a - to, nullptr, true, flags);
  } else if (rc == kOk) {
    // A tracked deletion over several blocks marks each block's piece where it is.
    for (CTextBlock* piece = range.block_a; rc == kOk && piece != nullptr; piece = piece->next) {
      // The blocks stay separate because the marked text remains in them. A piece of no length,
      // such as a selection ending at offset 0 of its last block, is skipped.
      const int from = piece == range.block_a ? range.offset_a : 0;
      const int piece_end = piece == range.block_b ? range.offset_b : piece->length;
      if (piece_end > from) rc = InsertDeleteText(instance, piece, piece_end, from - piece_end, nullptr, true, flags);
      if (piece == range.block_b) break;
    }
  }
  // What the same author inserted and now deletes goes for real.
  if (rc == kOk && tracked) (void)RemoveCancelledChanges(instance, start, end);
  // The characters of whole blocks are left out of the pending length. With 6 + 50 + 3 selected
  // over three blocks, end - start is 59 and removed_blocks 50, so the pending length falls by 9.
  instance->pending_insertion_length -= (end - start) - removed_blocks;
  (void)SetSelectionNoRedraw(instance, start, 0);
  // Comes after the selection is set to the start: until then the caret could still name a block
  // that the merge took away. It runs even when the deletion failed, and the earlier error is
  // kept.
  const ErrorCode repair = RepairAfterDeletion(instance, instance->caret.block);
  if (rc == kOk) rc = repair;
  // Not kRequestSettleCaret: the caret stands where the text was cut, and settling it against
  // lines not yet formatted again would move it.
  instance->layout_request_bits |= kRequestFromPreviousParagraph;
  // The list made before the deletion is what lets the notice name the fields that have
  // disappeared, so without it this step is left out.
  if (listed) {
    const ErrorCode dropped = DropEmptiedFieldAtCaret(instance, !put_back);
    if (rc == kOk) rc = dropped;
    NotifyRemovedFields(nullptr, instance, fields);
  }
  return EditResult(rc, kStatusChanged);
}

uint32_t DeleteSelectedText(HWND window, HDC dc, CEditorInstance* instance, uint32_t flags) {
  if (IsSelectionEmpty(instance)) return 0;
  // Read before the deletion: anything but zero means an earlier edit still waits for its layout
  // pass, which must then cover that edit as well.
  const int32_t pending_before = instance->pending_insertion_length;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const uint32_t result = DeleteSelectedTextUnformatted(instance, flags);
  if (pending_before == 0) {
    (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatChanged);
  } else {
    const int32_t pending = instance->pending_insertion_length;
    // The range covers the text still pending after the cut. With start 100, 20 characters pending
    // and 5 deleted it is 100 to 115; with 3 pending and 5 deleted the length is -2 and the range
    // shrinks to 100 alone.
    const int32_t changed[2] = {start, pending > 0 ? start + pending : start};
    (void)ReformatAndDisplay(window, dc, changed, instance, kReformatRange);
  }
  return result;
}

namespace {

// What DeleteSelectionForInsert answers before anything goes: false with *status set, or true
// when the selection may be deleted.
bool MayDeleteForInsert(CEditorInstance* instance, uint32_t flags, uint32_t* status) {
  *status = kStatusUnchanged;
  // With nothing selected the status is unchanged, not refused, so the caller can tell that its
  // insertion may still go ahead at the caret.
  if (IsSelectionEmpty(instance)) return false;
  const bool fields_refuse = (flags & delete_flags::kAskFieldDeletion) != 0 && !IsSelectionFieldDeletable(instance);
  // Only the field question depends on a flag; the cell, locked field and XML checks apply to
  // every caller. They come before the keep-selection style, so a protected selection is refused
  // even where it would not be deleted.
  if (fields_refuse || !IsSelectionInOneCell(instance) || SelectionCoversLockedFieldEnd(instance) ||
      !IsXmlSelectionEditable(instance)) {
    BeepForRefusal(instance);
    *status = kStatusRefused;
    return false;
  }
  if ((flags & delete_flags::kDespiteKeepSelection) == 0 && (instance->style_options & style_bits::kKeepSelection)) {
    // The selection stays; the insertion goes in at the caret.
    AnchorPosition anchor = instance->anchor;
    // Only the block, offset and cell are taken from the caret, which collapses the selection
    // there; the anchor's other members keep their values.
    anchor.block = instance->caret.block;
    anchor.offset = instance->caret.offset;
    anchor.cell = instance->caret.cell;
    instance->anchor = anchor;
    return false;
  }
  return true;
}

}  // namespace

uint32_t DeleteSelectionForInsertUnformatted(CEditorInstance* instance, uint32_t flags) {
  uint32_t status = 0;
  // The status is returned without an error part: 0 after a refusal, 1 when there is nothing to
  // delete.
  if (!MayDeleteForInsert(instance, flags, &status)) return status;
  return DeleteSelectedTextUnformatted(instance, flags);
}

uint32_t DeleteSelectionForInsert(HWND window, CEditorInstance* instance, uint32_t flags) {
  uint32_t status = 0;
  if (!MayDeleteForInsert(instance, flags, &status)) return status;
  instance->layout_request_bits |= kRequestOpenFieldPopup;
  // Stays set through both the deletion and its layout pass, and is cleared afterwards whether or
  // not they succeeded.
  instance->style_options |= style_bits::kLayoutChangeRunning;
  const uint32_t result = DeleteSelectedText(window, nullptr, instance, flags);
  instance->style_options &= ~style_bits::kLayoutChangeRunning;
  return result;
}

int CanDeleteForward(CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const CTextBlock* block = caret.block;
  const int offset = caret.offset;
  int32_t line = FindLineAtPosInBlock(block, offset);
  // No line found for the offset means the caret is taken to be on the block's last line.
  if (line <= 0) line = block->line_count;
  const bool ends_line = IsLastCharOfLine(block, line, offset);
  if (ends_line && line < block->line_count) {
    const LineEntry& next = block->Line(static_cast<uint32_t>(line) + 1);
    // The refusal needs text before the caret on its line. On a line starting at 20, a caret at 20
    // passes this test, while one at 21 is refused if the next line carries the bit.
    const bool holds_more = offset > block->Line(static_cast<uint32_t>(line)).first_char;
    if ((next.cell_flags & kNextLineKeepsCellEnd) != 0 && holds_more) {
      BeepForRefusal(instance);
      return kForwardRefused;
    }
  }
  const int32_t position = PositionInDocument(instance, block, caret.offset);
  // Just the one character after the caret is asked about. A form field that accepts a forward
  // deletion overrides the protection.
  if (IsRangeEditable(instance, position, position + 1) == 0 && !CanEditFormFieldAt(instance, kFormFieldForward)) {
    return kForwardRefused;  // protection refuses silently
  }
  if (RangeCoversLockedFieldEnd(instance, position + 1)) {
    BeepForRefusal(instance);
    return kForwardRefused;
  }
  if (CellHasFormulaAtPos(block, offset)) return kForwardRefused;
  // The character after the caret must exist in this block before its field runs are examined,
  // hence the offset test.
  if (instance->field_count > 0 && offset < block->length && !FieldRunsAllowForward(block, offset)) {
    BeepForRefusal(instance);
    return kForwardRefused;
  }
  // Tested last, because it is a form of permission: the caller still deletes, but lays out from
  // the paragraph before.
  if (ends_line && line < block->line_count && (block->Line(static_cast<uint32_t>(line) + 1).flags & kLineBeginsPage)) {
    return kForwardBeforePageStart;
  }
  return kForwardChar;
}

uint32_t DeleteCharAtCaret(HWND window, CEditorInstance* instance, uint32_t flags) {
  (void)window;
  CTextBlock* block = instance->caret.block;
  // At the end of the last block nothing follows the caret.
  if (block->next == nullptr && instance->caret.offset >= block->length) return kStatusRefused;
  // In a block of length 8 this applies from offset 7 on. Joining the blocks first means the
  // deletion below only ever works inside one block.
  if (block->next != nullptr && instance->caret.offset + 1 >= block->length) {
    // The block's closing mark goes: the next block joins first.
    const ErrorCode rc = MergeTextBlocks(instance, block, block->next);
    if (rc != kOk) return EditResult(rc, kStatusRefused);
  }
  const int forward = CanDeleteForward(instance);
  if (forward == kForwardRefused) return kStatusRefused;
  if (forward == kForwardBeforePageStart) instance->layout_request_bits |= kRequestFromPreviousParagraph;
  // Read again after the merge rather than carried over from before it.
  block = instance->caret.block;
  const uint16_t offset = instance->caret.offset;
  // The caret goes past the character first and the deletion works backwards from there: from
  // offset 7 it moves to 8 and one character before 8 goes. An error puts it back to 7.
  PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(offset + 1));
  const uint16_t length_before = block->length;
  const ErrorCode rc = InsertDeleteText(instance, block, offset + 1, -1, nullptr, true,
                                        flags | edit_flags::kTrackedUserEdit | edit_flags::kKeepFirstFormat);
  if (rc != kOk) {
    PlaceCaretAndAnchor(instance, block, offset);
    return EditResult(rc, kStatusRefused);
  }
  // The length is what tells the two outcomes apart, since a tracked deletion also returns kOk. No
  // text left, so the pending length and the cell's formulas are not touched.
  if (block->length == length_before) {
    // Marked as a tracked deletion: the character stays and the caret goes past it.
    return EditResult(kOk, kStatusChanged);
  }
  PlaceCaretAndAnchor(instance, block, offset);
  instance->pending_insertion_length -= 1;
  QueueCellRecalc(instance, block, offset, true);
  // In hosted display the host places nested windows: what follows the caret moved.
  if (instance->behaviour_options & kBehaviourHostedDisplay) QueueNotification(instance, QDN_NESTEDWINDOWMOVED, 0, 1);
  return EditResult(RepairAfterDeletion(instance, block), kStatusChanged);
}

uint32_t ClearSelectionOrChar(HWND window, CEditorInstance* instance, uint32_t flags) {
  // Remembered because the deletion can change the current field; the highlight update needs the
  // field from before.
  const uint16_t field = instance->current_field_id;
  // The ids are collected before the deletion so that tables missing afterwards can be reported.
  // The handle belongs to this function and is freed at its end.
  HGLOBAL tables = CollectTableIds(instance);
  uint32_t result = 0;
  if (IsSelectionEmpty(instance)) {
    result = HandleXmlEditKey(window, instance, kXmlDeleteKey);
    // Reached only when the XML handling returned 0 and so left the key to the normal deletion.
    if (result == 0) result = DeleteCharAtCaret(window, instance, flags);
    if (StatusOf(result) == kStatusChanged) {
      // DeleteCharAtCaret has no layout pass of its own, so it follows here. For a selection,
      // DeleteSelectedText runs the pass itself, so there the bits must be set before the call.
      instance->layout_request_bits |= kRequestOpenFieldPopup | kRequestScrollCaretIntoView;
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    }
  } else if (!IsXmlSelectionEditable(instance)) {
    BeepForRefusal(instance);
    result = kStatusRefused;
  } else {
    instance->layout_request_bits |= kRequestOpenFieldPopup | kRequestScrollCaretIntoView;
    result = DeleteSelectedText(window, nullptr, instance, flags | delete_flags::kMayBeTracked);
  }
  if (StatusOf(result) == kStatusChanged) {
    if (instance->field_count > 0) UpdateFieldHighlight(window, instance, field);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    // The field is read again here, so the notice names the one the caret is in after the
    // deletion, not the one remembered above.
    if (instance->current_field_id != 0) {
      QueueNotification(instance, QDN_FIELDTEXTCHANGED, instance->current_field_id, 1);
      MarkFormFieldChanged(window, instance);
    }
  }
  // Runs after a refusal too, so the collected ids are compared and released on every path.
  NotifyDeletedTables(instance, tables);
  if (tables != nullptr) GlobalFree(tables);
  return result;
}

}  // namespace qd
