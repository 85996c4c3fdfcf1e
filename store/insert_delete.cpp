// InsertDeleteText and the shifts of the arrays that only it calls.
#include "store/insert_delete.h"

#include <cstring>

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "fields/proofing_marks.h"
#include "fields/range_field_list.h"
#include "fields/range_field_shift.h"
#include "fields/tracked_changes.h"
#include "objects/object_anchor_edit.h"
#include "qdwin/kernel.h"
#include "store/block_position_cache.h"
#include "store/char_runs.h"
#include "store/paragraph_edit.h"
#include "store/section_entries.h"
#include "store/store_errors.h"
#include "store/text_block.h"
#include "tables/cell_array.h"

namespace qd {
namespace {

namespace err = store_errors;

// Changes the characters of one block and then moves whatever records positions in them.
// InsertDeleteText checks the range, alters the text, lets ShiftParagraphsForEdit adjust the
// paragraphs, and hands the remaining arrays to ShiftArraysAfterText. The block length changes
// after those shifts, so they still see the old value. A failed text change or paragraph split
// returns at once, while a failure kept from a later shift is returned at the end with the edit in
// place.
constexpr uint32_t kBehaviourDeleted = 0x2000;
constexpr uint32_t kBehaviourObjectsRemoved = 0x400;
constexpr uint32_t kLayoutOverwritten = 0x20;
constexpr uint32_t kLayoutRenumberLists = 0x40000;

// Keeps the first failure: a later step must not turn it into success.
void Keep(ErrorCode* pending, ErrorCode rc) {
  if (*pending == kOk) *pending = rc;
}

bool TracksChanges(const CEditorInstance* instance) { return instance->range_fields[kTrackedChangeKind] != nullptr; }

// Stricter than TracksChanges, which accepts a list that exists but is still empty.
bool HasEntries(const RangeFieldList* list) { return list != nullptr && list->count > 0; }

// The refusals: edits whose range does not fit the block change nothing.
bool FitsBlock(const CTextBlock* block, int position, int count, const WCHAR* characters, bool reallocate) {
  const int length = block->length;
  // A deletion covers the offsets from position + count up to, but not including, position. With
  // position 5 and count -3 it takes offsets 2, 3 and 4, so both ends must lie in the block.
  if (count < 0) return position <= length && position + count >= 0;
  if (position < 0 || position > length) return false;
  // Nothing is read for a zero count, so characters may be null here but not below.
  if (count == 0) return true;
  if (characters == nullptr) return false;
  if (reallocate) return length + count <= static_cast<int>(kMaxBlockLength);
  // An overwrite keeps every array, so it may neither run past the end nor bring or remove
  // a paragraph mark.
  if (position + count > length) return false;
  for (int i = 0; i < count; ++i) {
    // A mark must meet a mark at the same offset, in both directions. Otherwise the paragraph
    // entries, which an overwrite leaves alone, would no longer match the text.
    if ((characters[i] == 10) != (block->text[static_cast<uint32_t>(position + i)] == 10)) return false;
  }
  return true;
}

ErrorCode DeleteCharacters(CTextBlock* block, int position, int m) {
  WCHAR* text = block->text.data();
  // The text holds length + 1 units, and the last one moves too. With length 10, position 5 and m
  // 3, the six units at offsets 5 to 10 move to offset 2, and Resize leaves eight.
  std::memmove(text + position - m, text + position, sizeof(WCHAR) * (block->length - position + 1u));
  return block->text.Resize(block->length - static_cast<uint32_t>(m) + 1u) ? kOk : err::kTextLockDelete;
}

ErrorCode InsertCharacters(CTextBlock* block, int position, int n, const WCHAR* characters) {
  return block->text.InsertCopied(static_cast<uint32_t>(position), characters, static_cast<uint32_t>(n))
             ? kOk
             : err::kTextGrow;
}

void ShiftArraysAfterText(CEditorInstance* instance, CTextBlock* block, int position, int count, uint32_t flags,
                          int paragraphs_removed, ErrorCode* pending) {
  // The shift returns behaviour bits, which are added to those already set.
  instance->behaviour_options |= ShiftRunsForEdit(block, count, position, instance->current_field_id, flags);
  Keep(pending, ShiftSectionsForEdit(block, count, position, instance));
  if (instance->check_callback != nullptr && block->proofing_marks.count > 0) {
    (void)ShiftProofingMarksForEdit(block, count, position);
  }
  // The document position costs a walk over the blocks: taken only when a list needs it.
  int32_t document_position = -1;
  for (RangeFieldList* list : instance->range_fields) {
    if (!HasEntries(list)) continue;
    // Relies on block->length being the length before the edit. A caller that updated it first
    // would give the lists a wrong position.
    if (document_position < 0) document_position = GetBlockEndPos(instance, block) - block->length + position;
    Keep(pending, ShiftRangeFieldsForEdit(list, instance, count, document_position, flags));
  }
  if (!block->anchors.empty()) {
    if (ShiftAnchorsForEdit(instance, block, count, position, paragraphs_removed, flags)) {
      instance->behaviour_options |= kBehaviourObjectsRemoved;
    }
    // Tested again because the shift above can remove anchors and may have emptied the array.
    if (!block->anchors.empty() && instance->paragraph_anchor_count > 0) (void)SnapObjectAnchorsToParagraphStart(block);
  }
  if (!block->cells.empty()) (void)ShiftCellsForEdit(block, count, position, flags);
  if (!block->elements.empty()) ShiftXmlElementsForEdit(block, count, position);
}

}  // namespace

ErrorCode InsertDeleteText(CEditorInstance* instance, CTextBlock* block, int position, int count,
                           const WCHAR* characters, bool reallocate, uint32_t flags) {
  if (block->text.empty()) return err::kNoText;
  if (!FitsBlock(block, position, count, characters, reallocate)) return err::kTextRange;
  RangeFieldList* tracked = instance->range_fields[kTrackedChangeKind];
  ErrorCode pending = kOk;
  // Has to run before the shifts below move the ranges of this list.
  if (HasEntries(tracked)) Keep(&pending, RememberRangeFieldLengths(tracked));
  bool reached_lengths = false;
  if (count < 0) {
    const int m = -count;
    // Zero means that nothing was recorded and the characters really go. A positive result leaves
    // text, arrays and lengths as they are.
    const int recorded = instance->track_changes != 0 && (flags & edit_flags::kTrackedUserEdit) != 0 &&
                                 TracksChanges(instance)
                             ? RecordTrackedChange(instance, GetBlockStartPos(instance, block) + position, count, flags)
                             : 0;
    // A deletion that should have been kept as a tracked change must not go unrecorded.
    if (recorded < 0) return err::kTrackedDeletion;
    if (recorded == 0) {
      // Counted before the join, so that the difference afterwards is the number of paragraphs
      // lost.
      const uint16_t paragraphs_before = block->paragraph_count();
      const ErrorCode rc = DeleteCharacters(block, position, m);
      if (rc != kOk) return rc;
      if (ShiftParagraphsForEdit(block, count, nullptr, position, flags) == kParagraphShiftListChanged) {
        instance->layout_request_bits |= kLayoutRenumberLists;
      }
      instance->behaviour_options |= kBehaviourDeleted;
      ShiftArraysAfterText(instance, block, position, count, flags, paragraphs_before - block->paragraph_count(), &pending);
      // Lowered after the array shifts, which still need the old length.
      block->length = static_cast<uint16_t>(block->length - m);
      NoteBlockLengthChanged(instance, block);
      instance->document_length += count;
      // Comes after the runs have been shifted, since the deletion may have taken the last run
      // that carried a field id.
      if (instance->field_data != nullptr) (void)PurgeOrphanFieldData(instance);
      reached_lengths = true;
    }
  } else if (count > 0 && !reallocate) {
    // FitsBlock has already kept the range inside the text and the marks in place, so no array or
    // length needs an update.
    std::memcpy(block->text.data() + position, characters, sizeof(WCHAR) * static_cast<uint32_t>(count));
    instance->layout_request_bits |= kLayoutOverwritten;
  } else if (count > 0) {
    ErrorCode rc = InsertCharacters(block, position, count, characters);
    if (rc != kOk) return rc;
    // Reads the marks from the copy now in the block. This step precedes the other shifts because
    // its failure can still be undone.
    const int shifted = ShiftParagraphsForEdit(block, count, block->text.data() + position, position, flags);
    if (shifted == kParagraphShiftFailed) {
      // The failed split left the paragraph entries unchanged, so taking the characters out again
      // restores the block.
      block->text.Erase(static_cast<uint32_t>(position), static_cast<uint32_t>(count));
      return err::kParagraphMarks;
    }
    if (shifted == kParagraphShiftListChanged) instance->layout_request_bits |= kLayoutRenumberLists;
    ShiftArraysAfterText(instance, block, position, count, flags, 0, &pending);
    block->length = static_cast<uint16_t>(block->length + count);
    NoteBlockLengthChanged(instance, block);
    instance->document_length += count;
    if ((flags & edit_flags::kTrackedUserEdit) != 0) TrackInsertedText(instance, block, position, count, flags);
    reached_lengths = true;
  }
  // Overwrites and recorded deletions leave reached_lengths false and skip the recheck.
  if (reached_lengths && instance->check_callback != nullptr && (flags & edit_flags::kNoProofingRecheck) == 0) {
    // The offset just past the edit: 8 after inserting 3 at offset 5, and 5 after deleting 3 that
    // ended at 8.
    const int at = count < 0 ? position + count : position + count;
    (void)RecheckAfterEdit(block, at, count, instance);
  }
  // The text and lengths are already new at this point, so an error here does not mean that the
  // edit was refused.
  if (pending != kOk) return pending;
  if (HasEntries(tracked)) NotifyTrackedChangeResized(tracked, instance);
  return kOk;
}

bool ShiftAnchorsForEdit(CEditorInstance* instance, CTextBlock* block, int count, int position,
                         int paragraphs_removed, uint32_t flags) {
  int removed = 0;
  if (count < 0) removed = UpdateObjectAnchorsAfterEdit(instance, block, position + count, position, paragraphs_removed, flags);
  for (ObjectAnchor& anchor : block->anchors) {
    // An anchor exactly at the position stays. With 3 characters inserted at 5, an anchor at 5
    // keeps its place and one at 6 moves to 9.
    if (anchor.position > position) anchor.position = static_cast<uint16_t>(anchor.position + count);
  }
  return removed > 0;
}

// Returns how many cells were removed, which can be above zero for a deletion without kKeepCells.
int ShiftCellsForEdit(CTextBlock* block, int count, int position, uint32_t flags) {
  int removed = 0;
  if (count < 0 && (flags & edit_flags::kKeepCells) == 0) removed = RemoveCellsInRange(block, position + count, position, flags);
  for (CellRecord& cell : block->cells) {
    if (count > 0) {
      // With position 5 and 3 characters inserted, a cell 6 to 9 becomes 6 to 12, taking in text
      // added at its start, and a cell starting at 7 moves whole. The flag puts both limits one
      // further on.
      const int c = (flags & edit_flags::kCellBoundsLater) != 0 ? position + 1 : position;
      if (cell.first > c + 1) cell.first = static_cast<uint16_t>(cell.first + count);
      if (cell.last > c) cell.last = static_cast<uint16_t>(cell.last + count);
      continue;
    }
    const int m = -count;
    // An empty cell has first one above last. With position 5 and m 2, first 6 and last 5 become 4
    // and 3. The tests below would move first alone and make the cell cover text. After this move
    // neither bound exceeds position, so nothing shifts twice.
    if (cell.first == cell.last + 1 && cell.last == position) {
      cell.first = static_cast<uint16_t>(cell.first - m);
      cell.last = static_cast<uint16_t>(cell.last - m);
    }
    if (cell.first > position) cell.first = static_cast<uint16_t>(cell.first - m);
    if (cell.last > position) cell.last = static_cast<uint16_t>(cell.last - m);
  }
  return removed;
}

void ShiftXmlElementsForEdit(CTextBlock* block, int count, int position) {
  for (XmlElementEntry& entry : block->elements) {
    if (entry.start > position) entry.start = static_cast<uint16_t>(entry.start + count);
    // The end moves even when it equals the position, unlike the start. With 3 characters inserted
    // at 5, an element ending at 5 then ends at 8.
    if (entry.end >= position) entry.end = static_cast<uint16_t>(entry.end + count);
  }
}

ErrorCode ShiftProofingMarksForEdit(CTextBlock* block, int count, int position) {
  GrowableArray<ProofingMark>& marks = block->proofing_marks;
  if (marks.items == nullptr) return err::kSectionShift;
  if (count < 0) {
    return RemoveMarksInRange(block, position + count, position, true) == kOk ? kOk : err::kSectionShift;
  }
  bool inside = false;
  // The result is a 1-based mark number. If it is 2 and inside is true, mark 2 grows at its end
  // and marks from 3 on move whole; if inside is false, mark 2 stays.
  const int found = FindMarkAtPos(marks.items, position, marks.count, &inside);
  for (int i = 0; i < marks.count; ++i) {
    ProofingMark& mark = marks[static_cast<uint16_t>(i)];
    if (i + 1 == found && inside) {
      mark.end = static_cast<uint16_t>(mark.end + count);
    } else if (i + 1 > found) {
      mark.start = static_cast<uint16_t>(mark.start + count);
      mark.end = static_cast<uint16_t>(mark.end + count);
    }
  }
  return kOk;
}

int PurgeOrphanFieldData(CEditorInstance* instance) {
  if (instance->field_data == nullptr) return 1;
  for (int i = 0; i < instance->field_data_count; ++i) {
    // The lock is held just long enough to copy the id, so FieldExists and DeleteFieldData run
    // with this lock released. A failed lock or deletion ends the pass with 0.
    auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance->field_data));
    if (entries == nullptr) return 0;
    const uint16_t id = entries[i].field_id;
    GlobalUnlock(instance->field_data);
    if (FieldExists(instance, id, nullptr)) continue;
    if (DeleteFieldData(instance, id, 0x107) != kOk) return 0;
  }
  return 1;
}

}  // namespace qd
