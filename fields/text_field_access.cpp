// Text fields by id (see text_field_access.h).
#include "fields/text_field_access.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "qd34.h"
#include "fields/field_data_table.h"
#include "fields/field_edges.h"
#include "fields/field_insert.h"
#include "fields/field_lookup.h"
#include "qdwin/kernel.h"
#include "layout/update_area.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorFieldText = 0x30C8;
constexpr ErrorCode kErrorTextOfNamedField = 0xA782;
constexpr ErrorCode kErrorCheckBoxText = 0xA78E;
constexpr ErrorCode kErrorEmptyTextAtOtherField = 0xA781;
constexpr uint32_t kReplaceForField = 0x4000;

// The result points into the block's run array and holds only until the runs change, which is why
// SetFieldText copies the run. When no run carries the id, block_out is left untouched.
const CharRun* FirstRunOf(const CEditorInstance* instance, uint16_t field_id, CTextBlock** block_out) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      if (block_out != nullptr) *block_out = block;
      return &run;
    }
  }
  return nullptr;
}

// The field's runs in its first block: 1-based first position and character count.
void FieldExtent(const CTextBlock* block, uint16_t field_id, int* start, int* length) {
  *start = 0;
  *length = 0;
  for (const CharRun& run : block->runs) {
    if (run.field_id != field_id) {
      if (*start != 0) return;  // the field's runs are contiguous
      continue;
    }
    if (*start == 0) *start = run.start;
    *length += run.length;
  }
}

// The error goes in the high word above a zero status: 0x30C8 becomes 0x30C80000.
uint32_t Failed(ErrorCode rc) { return static_cast<uint32_t>(rc) << 16; }

// Puts the field's format back on count characters at the block offset, whichever run they
// joined.
ErrorCode ApplyFieldFormat(CTextBlock* block, int offset, int count, const CharRun& model) {
  CharAttributes change;
  InitCharAttributes(&change, &model);
  change.flag = 0;
  int16_t font = model.font_id;
  CFontTable* fonts = ProcessFontTable();
  // The font reference for the changed runs is taken before they change, and is given back only
  // when SetRunFormat fails.
  if (fonts == nullptr || fonts->TryAddRef(&font) != kOk) return kErrorFieldText;
  const ErrorCode rc = SetRunFormat(block, font, offset + 1, count, change);
  if (rc != kOk) {
    (void)fonts->TryRelease(font, false);
    return rc;
  }
  MergeEqualRuns(block);
  return kOk;
}

// True when every character of the block's count characters at the offset is in the field.
bool AllInField(const CTextBlock* block, int offset, int count, uint16_t field_id) {
  for (const CharRun& run : block->runs) {
    const int run_first = run.start - 1;
    const int run_end = run_first + static_cast<int>(run.length);
    // Both ranges are 0-based with exclusive ends: for offset 5 and count 3, a run over 0..4 ends
    // at 5 and is skipped. An empty run holds no character and has no say.
    if (run.length == 0 || run_end <= offset || run_first >= offset + count) continue;
    if (run.field_id != field_id) return false;
  }
  return true;
}

// The paste path: the text goes in at the caret as QDM_REPLACESEL puts it, tracked when the
// edit flags say so.
uint32_t PasteAtCaret(HWND window, CEditorInstance* instance, const WCHAR* text, uint32_t flags) {
  const LRESULT answer = HandleClipboardMessage(window, QDM_REPLACESEL, flags | kReplaceForField,
                                                reinterpret_cast<LPARAM>(text), instance);
  return static_cast<uint32_t>(answer);
}

}  // namespace

// Walks the runs in document order, with last holding the field just considered. For runs with ids
// 3, 3, 5, 7, forward from 3 gives 5, backward from 7 gives 5, and backward from 3 gives 0.
// Forward from 0 gives the first field. The starting field must pass the filter itself, or the
// walk never gets past it and gives 0.
uint16_t FindAdjacentField(const CEditorInstance* instance, uint16_t field_id, uint32_t filter) {
  const bool backward = (filter & 0x10) != 0;
  if (backward && field_id == 0) return 0;
  uint16_t last = 0;  // the last considered field id
  bool passed = field_id == 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      // Filter bit 0x1 combined with 0x2 or 0x4 lets no field through, since it refuses the very
      // flags that those two require.
      if ((filter & 0x1) != 0 && (run.field_flags & 0x3) != 0) continue;
      if ((filter & 0x2) != 0 && (run.field_flags & 0x2) == 0) continue;
      if ((filter & 0x4) != 0 && (run.field_flags & 0x1) == 0) continue;
      if ((filter & 0x20) != 0 && (run.field_extra & 0x4) != 0) continue;
      if (!FieldTypePasses(run.field_type, filter)) continue;
      // The comparison with last skips the further runs of one field; without it a field split
      // into two runs would be returned as its own successor.
      if (run.field_id == 0 || run.field_id == last) continue;
      if (backward && run.field_id == field_id) return last;
      if (passed) return run.field_id;
      last = run.field_id;
      if (run.field_id == field_id) passed = true;
    }
  }
  return 0;
}

// The record is request and answer in one, so request_flags is read before the record is cleared.
// The field data table is asked first. Without a usable entry there, the field's first run
// supplies type and value, and the result is 1 only when that value is not 0.
int GetFieldTypeData(const CEditorInstance* instance, uint16_t field_id, FieldTypeData* record) {
  const uint16_t request = record->request_flags;
  std::memset(record, 0, sizeof(*record));
  FieldDataEntry entry{};
  if (field_id != 0 && GetFieldDataEntry(instance, field_id, &entry) && entry.type_kind != 0) {
    record->field_type = entry.type_kind;
    if ((request & kTypeDataOnly) != 0) return 1;
    record->type_value = static_cast<uint32_t>(entry.type_value);
    const bool extra = (request & kTypeDataExtra) != 0;
    const HGLOBAL block = extra ? entry.extra_data : entry.type_data;
    record->data_size = extra ? entry.extra_size : entry.type_size;
    if ((request & kTypeDataStoredBlock) != 0) {
      // This hands out the handle held in the entry itself; the branch below allocates a separate
      // copy for the caller.
      record->data = block;
    } else if ((request & kTypeDataCopy) != 0 && block != nullptr && record->data_size != 0) {
      record->data = GlobalAlloc(GMEM_FIXED, record->data_size);
      const void* from = GlobalLock(block);
      if (record->data != nullptr && from != nullptr) {
        std::memcpy(record->data, from, record->data_size);
      } else if (record->data != nullptr) {
        // When the stored block cannot be locked the copy is dropped: data is null, yet data_size
        // keeps the size and the answer is still 1.
        GlobalFree(record->data);
        record->data = nullptr;
      }
      if (from != nullptr) GlobalUnlock(block);
    }
    return 1;
  }
  const CharRun* run = field_id != 0 ? FirstRunOf(instance, field_id, nullptr) : nullptr;
  if (run == nullptr) return 0;
  record->field_type = run->field_type;
  record->type_value = run->field_value;
  return run->field_value != 0 ? 1 : 0;
}

bool FieldShowsText(const CEditorInstance* instance, uint16_t field_id, const WCHAR* text) {
  CTextBlock* block = nullptr;
  if (field_id == 0 || FirstRunOf(instance, field_id, &block) == nullptr) return false;
  int start = 0, length = 0;
  FieldExtent(block, field_id, &start, &length);
  const int count = text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
  return count == length && (count == 0 || std::memcmp(block->chars() + start - 1, text, count * sizeof(WCHAR)) == 0);
}

// Checks everything first, then takes the old text out, pastes the new text as part of the field,
// and puts caret and anchor back. A refusal has status 0 and an error, text already shown gives
// plain 0, and once editing has begun the answer has status 2 with the first error met.
uint32_t SetFieldText(HWND window, CEditorInstance* instance, uint16_t field_id, const WCHAR* text, int flags) {
  FieldLocator where{};
  int32_t length = 0;
  CTextBlock* block = nullptr;
  const CharRun* found = field_id != 0 ? FirstRunOf(instance, field_id, &block) : nullptr;
  if (found == nullptr || !FindField(instance, field_id, &where, &length)) return Failed(kErrorFieldNotFound);
  const CharRun model = *found;  // the runs move while the text changes
  const int count = text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
  if ((model.field_type == 4 || model.field_type == 6) && count > 0) return Failed(kErrorTextOfNamedField);
  if (model.field_type == kFieldTypeCheckBox && count != 1) return Failed(kErrorCheckBoxText);
  block = where.first_block;
  const int first = where.first_start - 1;  // the field's block offset
  // An empty run of another field can sit exactly where this field starts. Emptying the field is
  // then refused, and pasted text gets this field's format put back without a look at its runs.
  const CharRun& at_start = block->Run(FindRunAtPos(block->runs.data(), first, block->run_count(), 0));
  const bool other_field_first = at_start.length == 0 && at_start.field_id != 0 && at_start.field_id != field_id;
  if (count == 0 && other_field_first) return Failed(kErrorEmptyTextAtOtherField);
  // An emptied drop-down, text or date field shows the placeholder, so that it lives on.
  static constexpr WCHAR kPlaceholderText[] = {kFieldPlaceholder, 0};
  const bool placeholder_kept = count == 0 && IsTypedFormFieldType(model.field_type);
  if (FieldShowsText(instance, field_id, placeholder_kept ? kPlaceholderText : text)) return 0;
  // The block's length must fit 16 bits: 65530 characters with 3 replaced by 10 would give 65537,
  // which is refused before anything has changed.
  if (block->length + count - length > 0xFFFF) return Failed(kErrorFieldText);

  const auto edit_flags = static_cast<uint32_t>(flags);
  // Display is switched off here only if it was on, so a caller that had already switched it off
  // does not find it on afterwards.
  const bool display_off = IsWindowVisible(window) && (instance->style_options & kStyleNoDisplay) == 0;
  if (display_off) instance->style_options |= kStyleNoDisplay;
  int32_t caret = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  int32_t anchor = PositionInDocument(instance, instance->anchor.block, instance->anchor.offset);
  const int32_t from = where.doc_start - 1;
  const int32_t old_end = from + length;
  // A caret in the current field stays in it: the field keeps its pop-up.
  const bool caret_inside = instance->caret_field_id == field_id;
  CollapseSelectionToCaret(window, instance, nullptr);
  // The first character stays while the text goes in, so that the new text takes the
  // field's runs; it goes last.
  const bool keep_first = count > 0 && length > 0;
  // This is noted while the character is still there, because its removal at the end must not be
  // tracked if it is only the placeholder.
  const bool first_is_placeholder = keep_first && block->chars()[first] == kFieldPlaceholder;
  // The selections in between make no pass: the current field (and its pop-up) stays.
  (void)SetSelectionNoRedraw(instance, keep_first ? from + 1 : from, old_end - (keep_first ? from + 1 : from));
  uint16_t error = 0;
  // Later steps run even after an error, so that display and caret are restored; only the first
  // error is reported.
  const auto keep_error = [&](uint32_t answer) {
    if (error == 0) error = static_cast<uint16_t>(answer >> 16);
  };
  // Take "abc" at 10 replaced by "xy", untracked: 11..13 goes here, "xy" goes in at 11 to give
  // "axy", and removing the character before 11 leaves "xy". With a one-character field nothing is
  // selected at this point.
  if (!IsSelectionEmpty(instance)) keep_error(DeleteSelectedText(window, nullptr, instance, edit_flags));
  if (count == 0) {
    // The deletion may have left characters in the field, so the placeholder goes in only when the
    // length is really 0.
    if (placeholder_kept && GetFieldLength(instance, field_id) == 0) {
      (void)SetSelectionNoRedraw(instance, from, 0);
      keep_error(static_cast<uint32_t>(InsertFieldPlaceholder(instance)) << 16);
    }
  } else {
    (void)SetSelectionNoRedraw(instance, keep_first ? from + 1 : from, 0);
    CTextBlock* caret_block = instance->caret.block;
    const int insert_at = instance->caret.offset;
    const uint16_t current_id = instance->caret_field_id;
    const uint8_t current_flags = instance->caret_field_flags;
    const uint8_t current_extra = instance->caret_field_extra;
    const uint8_t current_type = instance->caret_field_type;
    // The paste runs with this field as the caret's field. All four values are put back
    // afterwards, so the field that was current before remains so.
    instance->caret_field_id = field_id;
    instance->caret_field_flags = model.field_flags;
    instance->caret_field_extra = model.field_extra;
    instance->caret_field_type = model.field_type;
    const uint32_t pasted = PasteAtCaret(window, instance, text, edit_flags);
    instance->caret_field_id = current_id;
    instance->caret_field_flags = current_flags;
    instance->caret_field_extra = current_extra;
    instance->caret_field_type = current_type;
    if (StatusOf(pasted) != kStatusChanged) keep_error(pasted == 0 ? Failed(kErrorFieldText) : pasted);
    // The typing format at a field's edge may have left the field: the new text is the field's.
    if (StatusOf(pasted) == kStatusChanged && instance->caret.block == caret_block &&
        (other_field_first || !AllInField(caret_block, insert_at, count, field_id))) {
      const ErrorCode formatted = ApplyFieldFormat(caret_block, insert_at, count, model);
      if (formatted != kOk) keep_error(Failed(formatted));
    }
    if (keep_first) {
      (void)SetSelectionNoRedraw(instance, from + 1, -1);
      // Its format stays at the caret as a typing run, so the caret does not leave the field.
      const uint32_t kept_flags =
          (first_is_placeholder ? edit_flags & ~kFieldEditTracked : edit_flags) | edit_flags::kKeepFirstFormat;
      keep_error(DeleteSelectedText(window, nullptr, instance, kept_flags));
    }
  }
  if (display_off) {
    instance->style_options &= ~kStyleNoDisplay;
    (void)RedrawControl(window, nullptr, instance);
  }
  // Behind the old end a position keeps its distance from the end; in the part that is gone
  // it goes to the new end.
  int32_t new_length = 0;
  // The length is looked up again, not taken from count, because a tracked or failed step can
  // leave old characters in the field.
  FieldLocator now{};
  if (!FindField(instance, field_id, &now, &new_length)) new_length = 0;
  const int32_t new_end = from + new_length;
  // With from = 10 and an old length of 3, old_end is 13. A new length of 5 moves 20 to 22 and
  // leaves 12 alone; a new length of 1 pulls 12 back to 11. Positions before from stay.
  const auto moved = [&](int32_t p) { return p >= old_end ? p + new_length - length : (p > new_end ? new_end : p); };
  caret = moved(caret);
  anchor = moved(anchor);
  (void)SetSelectionRange(window, instance, caret, anchor);
  (void)RemoveEmptyRuns(instance, false);
  // The field's first position is also the end of whatever precedes it, so the position alone does
  // not say which side the caret is on. The rule is applied only for a caret that was in this
  // field before.
  if (caret_inside && caret == from) (void)ApplyFieldEdgeRule(instance, 1, false);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  if (model.field_type == kFieldTypeDropDown) QueueNotification(instance, QDN_DROPDOWNFIELDCHANGED, field_id, 0);
  return 2 | static_cast<uint32_t>(error) << 16;
}

}  // namespace qd

namespace qd {

// Follows one open field at a time and records it when its runs end, as type and id in one value:
// type 2 with id 5 gives 0x00020005. A field reaching beyond from or to is left out. Null comes
// back when nothing qualifies or the allocation fails.
HGLOBAL CollectFieldsInRange(const CEditorInstance* instance, uint32_t filter, int32_t from, int32_t to) {
  std::vector<uint32_t> found;
  uint16_t open = 0;
  uint8_t open_type = 0;
  int32_t open_start = 0, open_end = 0;
  const auto close = [&] {
    const bool passes = filter == 0 || FieldTypePasses(open_type, filter);
    if (open != 0 && passes && open_start >= from && open_end <= to) {
      found.push_back(static_cast<uint32_t>(open_type) << 16 | open);
    }
    open = 0;
  };
  int32_t block_start = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      const int32_t first = block_start + run.start - 1;
      // The open field is not reset between blocks, so one that runs on into the next block stays
      // a single entry with its end moved along.
      if (run.field_id != open) {
        close();
        if (run.field_id != 0) {
          open = run.field_id;
          open_type = run.field_type;
          open_start = first;
        }
      }
      if (open != 0) open_end = first + static_cast<int32_t>(run.length);
    }
    block_start += block->length;
    // Behind to, with no field open, whatever starts later cannot lie in the range.
    if (block_start > to && open == 0) break;
  }
  close();
  if (found.empty()) return nullptr;
  // The extra element stays zero from GMEM_ZEROINIT and ends the list; it cannot be mistaken for a
  // field, since id 0 is never recorded.
  const size_t bytes = (found.size() + 1) * sizeof(uint32_t);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (block != nullptr) std::memcpy(block, found.data(), found.size() * sizeof(uint32_t));
  return block;
}

}  // namespace qd
