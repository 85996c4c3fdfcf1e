/*
 * Answers whether an edit may touch fields at the selection or at a position. Ordinary fields are
 * judged by their flags against the ordered selection, while targets and footnote references are
 * checked for a locked end within a character range. The functions only read the instance.
 */
#include "fields/typing_field_services.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "fields/field_lookup.h"
#include "fields/field_notices.h"
#include "fields/range_field_shift.h"

namespace qd {
namespace {

// The lists whose entries may carry a locked end.
constexpr int kLockedTargetKind = 3;
constexpr int kLockedFootnoteKind = 6;

}  // namespace

bool IsFieldEditableAt(const CEditorInstance* /*instance*/) { return true; }

bool IsSelectionFieldDeletable(const CEditorInstance* instance) {
  // No fields or nothing selected means there is nothing to protect.
  if (instance->field_count == 0 || IsSelectionEmpty(instance)) return true;
  std::vector<uint32_t> fields;
  // Without the list nothing says the selection is free of locked fields: refuse.
  if (!ListFieldIds(instance, &fields)) return false;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
  for (uint32_t v : fields) {
    // Each value carries the id in its low word and the flags in the byte above: 0x00020007 is
    // field 7 with flags 0x02.
    const auto flags = static_cast<uint8_t>(v >> 16);
    if ((flags & (kFieldFlagOwnDelete | kFieldFlagLocked)) == 0) continue;
    FieldLocator where{};
    // A flagged field that cannot be located might lie in the selection, so deletion is refused.
    if (!FindField(instance, static_cast<uint16_t>(v), &where, nullptr)) return false;
    const int32_t field_start = where.doc_start - 1;  // 0-based, end exclusive
    const int32_t field_end = where.doc_end;
    // Any overlap with a locked field refuses; a selection that merely touches its edge passes.
    if ((flags & kFieldFlagLocked) != 0 && start < field_end && end > field_start) return false;
    const bool covers = start <= field_start && end >= field_end;
    const bool exact = start == field_start && end == field_end;
    // Such a field may be deleted when it is selected exactly, but not as part of a larger
    // selection.
    if ((flags & kFieldFlagOwnDelete) != 0 && covers && !exact) return false;
  }
  return true;
}

bool SelectionCoversLockedFieldEnd(const CEditorInstance* instance) {
  SelectionPositions selection{};
  GetSelectionPositions(instance, &selection);
  if (selection.caret == selection.anchor) return false;
  const int32_t s = std::min(selection.caret, selection.anchor);
  const int32_t e = std::max(selection.caret, selection.anchor);
  return RangeCoversLockedFieldEnd(instance->range_fields[kLockedTargetKind], s, e) ||
         RangeCoversLockedFieldEnd(instance->range_fields[kLockedFootnoteKind], s, e);
}

// Tests the single character before position: 8 checks 7..8.
bool RangeCoversLockedFieldEnd(const CEditorInstance* instance, int32_t position) {
  return RangeCoversLockedFieldEnd(instance->range_fields[kLockedTargetKind], position - 1, position) ||
         RangeCoversLockedFieldEnd(instance->range_fields[kLockedFootnoteKind], position - 1, position);
}

}  // namespace qd
