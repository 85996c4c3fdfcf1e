#include "fields/typing_field_services.h"

#include <vector>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "fields/field_lookup.h"
#include "fields/field_notices.h"

namespace qd {

bool IsFieldEditableAt(const CEditorInstance* /*instance*/) { return true; }

bool IsSelectionFieldDeletable(const CEditorInstance* instance) {
  if (instance->field_count == 0 || IsSelectionEmpty(instance)) return true;
  std::vector<uint32_t> fields;
  // Without the list nothing says the selection is free of locked fields: refuse.
  if (!ListFieldIds(instance, &fields)) return false;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const int32_t start = PositionInDocument(instance, range.block_a, range.offset_a);
  const int32_t end = PositionInDocument(instance, range.block_b, range.offset_b);
  for (uint32_t v : fields) {
    const auto flags = static_cast<uint8_t>(v >> 16);
    if ((flags & (kFieldFlagOwnDelete | kFieldFlagLocked)) == 0) continue;
    FieldLocator where{};
    if (!FindField(instance, static_cast<uint16_t>(v), &where, nullptr)) return false;
    const int32_t field_start = where.doc_start - 1;  // 0-based, end exclusive
    const int32_t field_end = where.doc_end;
    if ((flags & kFieldFlagLocked) != 0 && start < field_end && end > field_start) return false;
    const bool covers = start <= field_start && end >= field_end;
    const bool exact = start == field_start && end == field_end;
    if ((flags & kFieldFlagOwnDelete) != 0 && covers && !exact) return false;
  }
  return true;
}

bool SelectionCoversLockedFieldEnd(const CEditorInstance* /*instance*/) { return false; }

bool RangeCoversLockedFieldEnd(const CEditorInstance* /*instance*/, int32_t /*position*/) { return false; }

}  // namespace qd
