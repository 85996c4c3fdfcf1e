// Change marks of date form fields in a range of runs.
#include "fields/date_field_changes.h"

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kStyleNotificationsOff = 0x80000000;

// Sets the changed state of the field's entry; true when the entry exists.
bool MarkFieldChanged(CEditorInstance* instance, uint16_t field_id) {
  if ((instance->behaviour_options & kBehaviourFormFieldFlushRunning) != 0) return false;
  if ((instance->style_options & kStyleNotificationsOff) != 0) return false;
  if (instance->field_data == nullptr) return false;
  auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance->field_data));
  if (entries == nullptr) return false;
  bool marked = false;
  for (int i = 0; i < instance->field_data_count && !marked; ++i) {
    if (entries[i].field_id != field_id) continue;
    entries[i].state |= kFieldChanged;
    marked = true;
  }
  GlobalUnlock(instance->field_data);
  if (marked) instance->behaviour_options |= kBehaviourFormFieldsPending;
  return marked;
}

}  // namespace

bool MarkDateFieldsChanged(CEditorInstance* instance, CTextBlock* block, int from, int to) {
  if (instance == nullptr || block == nullptr) return false;
  bool marked = false;
  for (const CharRun& run : block->runs) {
    if (run.field_type != kFieldTypeDate || run.field_id == 0) continue;
    // Runs are 1-based: positions start .. start + length - 1.
    const int first = run.start - 1;
    const int end = first + run.length;
    if (end <= from || first >= to) continue;
    marked = MarkFieldChanged(instance, run.field_id) || marked;
  }
  return marked;
}

}  // namespace qd
