#include "fields/footnote_keys.h"

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"

namespace qd {

bool ExpandCaretOverFootnoteRef(CEditorInstance* instance, int key) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr || list->count == 0 || instance->caret.block == nullptr) return false;
  if (instance->caret.block != instance->anchor.block || instance->caret.offset != instance->anchor.offset) return false;
  const int32_t at = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  for (uint16_t i = 0; i < list->count; ++i) {
    const RangeFieldEntry& e = list->entries[i];
    if (e.end <= e.start) continue;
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

}  // namespace qd
