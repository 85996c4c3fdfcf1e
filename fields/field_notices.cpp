/*
 * Tells the host which fields an edit created or deleted by comparing two lists of fields, and
 * clears up a field whose text is gone. The editing code takes a list with ListFieldIds before the
 * change and hands it to NotifyNewFields or NotifyRemovedFields afterwards. Both recount the
 * fields, list them again and queue a notice for each id that is in one list and not in the other.
 */
#include "fields/field_notices.h"

#include <algorithm>
#include <new>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/notifications.h"
#include "fields/field_data_table.h"
#include "fields/field_edges.h"
#include "fields/field_lookup.h"
#include "store/char_runs.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "qd34.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Compares the low 16 bits alone, so a field whose flags changed is still the same field:
// 0x01040012 and 0x00000012 both hold id 0x12.
bool Holds(const std::vector<uint32_t>& list, uint16_t id) {
  return std::any_of(list.begin(), list.end(), [id](uint32_t v) { return (v & 0xFFFF) == id; });
}

}  // namespace

bool ListFieldIds(const CEditorInstance* instance, std::vector<uint32_t>* list) {
  list->clear();
  try {
    list->reserve(instance->field_count);
    for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
      for (const CharRun& run : block->runs) {
        // A field can span several runs, even across blocks; comparing with the last listed id
        // keeps neighbouring runs of one field to a single value.
        if (run.field_id == 0 || (!list->empty() && (list->back() & 0xFFFF) == run.field_id)) continue;
        if (list->size() >= instance->field_count) {
          list->clear();
          return false;
        }
        list->push_back(static_cast<uint32_t>(run.field_extra) << 24 | static_cast<uint32_t>(run.field_flags) << 16 |
                        run.field_id);
      }
    }
  } catch (const std::bad_alloc&) {
    list->clear();
    return false;
  }
  return true;
}

ErrorCode DropEmptiedFieldAtCaret(CEditorInstance* instance, bool keep_placeholder) {
  CTextBlock* block = instance->caret.block;
  if (block == nullptr || block->run_count() == 0) return kOk;
  const CharRun& run = block->Run(FindRunAtPos(block->runs.data(), instance->caret.offset, block->run_count(), 0));
  // A run of length 0 is not enough: the field stays while another of its runs still has text.
  if (run.length != 0 || run.field_id == 0 || GetFieldLength(instance, run.field_id) != 0) return kOk;
  if (keep_placeholder && IsTypedFormFieldType(run.field_type)) {
    // An emptied drop-down, text or date field keeps its placeholder, the caret before it
    // with the typing format inside, so that typing replaces it.
    const WCHAR placeholder = kFieldPlaceholder;
    const ErrorCode rc = InsertDeleteText(instance, block, instance->caret.offset, 1, &placeholder, true, 0);
    if (rc == kOk) (void)ApplyFieldEdgeRule(instance, 4, false);
    return rc;
  }
  return DropEmptyFieldRun(instance, block, instance->caret.offset);
}

void NotifyNewFields(CEditorInstance* instance, const std::vector<uint32_t>& earlier) {
  // The recount must come first, because ListFieldIds gives up beyond field_count: with a stale
  // count of 2 and three fields present it would return false and no notice would go out.
  instance->field_count = CountFields(instance);
  std::vector<uint32_t> now;
  if (!ListFieldIds(instance, &now)) return;
  for (uint32_t v : now) {
    if (!Holds(earlier, static_cast<uint16_t>(v))) QueueNotification(instance, QDN_FIELDCREATED, static_cast<uint16_t>(v), 0);
  }
}

void NotifyRemovedFields(HWND /*window*/, CEditorInstance* instance, const std::vector<uint32_t>& earlier) {
  instance->field_count = CountFields(instance);
  if (instance->field_count == earlier.size()) return;
  std::vector<uint32_t> now;
  if (!ListFieldIds(instance, &now)) return;
  for (uint32_t v : earlier) {
    const auto id = static_cast<uint16_t>(v);
    if (!Holds(now, id)) QueueNotification(instance, QDN_FIELDDELETED, id, 0);
  }
}

}  // namespace qd
