// The entered and left notices of the range fields at the caret, after layout placed it and
// after undo restored a selection.
#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/user_names.h"
#include "edit/edit_positions.h"
#include "fields/caret_field.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/char_range_invalidation.h"

namespace qd {
namespace {

constexpr int kRegionKind = 1;
// The region kind is missing here on purpose: regions are compared as whole sets of ids, while
// these kinds compare only the single field found at each position.
constexpr int kCaretKinds[] = {0, 4, 5, 6};  // marked ranges, contents fields, comments, footnotes
constexpr uint32_t kStyleAlwaysShowCaretFields = 0x20;

// Takes a 1-based index. Only a field whose two low display bits are exactly 1 is invalidated, so
// one that also has bit 2 set is passed over; without the focus, the style bit must be set as
// well.
void RepaintAtCaret(HWND window, CEditorInstance* instance, const RangeFieldList& list, int index) {
  const RangeFieldEntry& entry = list.entries[index - 1];
  const bool focused = GetFocus() == window || (instance->style_options & kStyleAlwaysShowCaretFields) != 0;
  if (focused && (GetRangeFieldDisplayFlags(list, entry) & 0x3) == 0x1) {
    InvalidateCharRange(window, instance, nullptr, entry.start, entry.end);
  }
}

// Steps 1 to 3 for one list; notify false repaints only.
void NotifyList(HWND window, CEditorInstance* instance, const RangeFieldList& list, int32_t p, int32_t q,
                bool entered, bool left, bool notify) {
  // Both results are 1-based, with 0 for no field: a belongs to the new position p and b to the
  // old position q. A move inside one field gives a == b and ends here.
  const int a = FindRangeFieldAtPosSkippingReplies(list, p);
  const int b = FindRangeFieldAtPosSkippingReplies(list, q);
  if (a == b) return;
  const int kind = RangeKind(list);
  // The field left comes before the field entered, so the receiver sees the notices in the order
  // of the move. Clearing entered or left drops only that notice; the repaint still follows.
  if (b != 0) {
    if (notify && left) QueueNotification(instance, RangeFieldNotice(kind, 3), list.entries[b - 1].id, 0);
    RepaintAtCaret(window, instance, list, b);
  }
  if (a != 0) {
    if (notify && entered) QueueNotification(instance, RangeFieldNotice(kind, 2), list.entries[a - 1].id, 0);
    RepaintAtCaret(window, instance, list, a);
  }
}

bool Contains(const std::vector<uint16_t>& ids, uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The region notices between two sets of ids; true when any was queued.
bool NotifyEditableRegionSets(CEditorInstance* instance, const std::vector<uint16_t>& old_ids,
                              const std::vector<uint16_t>& new_ids) {
  // Ids in both sets cause nothing. With old ids {3, 5} and new ids {5, 7}, region 3 is left
  // first, then region 7 is entered, and 5 stays silent.
  bool queued = false;
  for (uint16_t id : old_ids) {
    if (Contains(new_ids, id)) continue;
    QueueNotification(instance, QDN_REGIONLEFT, id, 0);
    queued = true;
  }
  for (uint16_t id : new_ids) {
    if (Contains(old_ids, id)) continue;
    QueueNotification(instance, QDN_REGIONENTERED, id, 0);
    queued = true;
  }
  return queued;
}

}  // namespace

void NotifyCaretRangeFields(HWND window, CEditorInstance* instance, int32_t previous_position, int flags) {
  // Leaves before the caret position is worked out when none of the five lists has an entry.
  bool any = false;
  for (int kind : {0, 1, 4, 5, 6}) {
    const RangeFieldList* list = instance->range_fields[kind];
    any = any || (list != nullptr && list->count > 0 && list->entries != nullptr);
  }
  if (!any) return;
  // Flags of 0 hold back the entered notices of the kinds in kCaretKinds, but neither their left
  // notices and repaints nor the region notices below.
  const bool entered = flags != 0;
  const int32_t p = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  const int32_t q = previous_position;
  for (int kind : kCaretKinds) {
    const RangeFieldList* list = instance->range_fields[kind];
    if (list == nullptr || list->count == 0 || list->entries == nullptr) continue;
    NotifyList(window, instance, *list, p, q, entered, true, true);
  }
  const RangeFieldList* regions = instance->range_fields[kRegionKind];
  if (regions == nullptr || regions->count == 0 || regions->entries == nullptr) return;
  // The old position's ids go first and the new position's second; swapping them would turn
  // entered into left. NotifyList then runs with notify false, because the region notices are
  // already queued and only the repaint remains.
  if (NotifyEditableRegionSets(instance, ListRangeFieldIdsAtPos(*regions, q), ListRangeFieldIdsAtPos(*regions, p))) {
    NotifyList(window, instance, *regions, p, q, entered, true, false);
    QueueNotification(instance, QDN_CANPASTECHANGED, 0, 0);
  }
}

// Compares the regions at the caret with an empty set: gained true reports each of them as
// entered, false reports each as left. The caret itself does not have to move, and with no region
// there nothing is queued or repainted.
void NotifyEditableRegionsAtCaret(HWND window, CEditorInstance* instance, bool gained) {
  const RangeFieldList* regions = instance->range_fields[kRegionKind];
  if (regions == nullptr || regions->count == 0 || regions->entries == nullptr) return;
  const int32_t p = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  const std::vector<uint16_t> at_caret = ListRangeFieldIdsAtPos(*regions, p);
  const std::vector<uint16_t> none;
  if (!NotifyEditableRegionSets(instance, gained ? none : at_caret, gained ? at_caret : none)) return;
  const int index = FindRangeFieldAtPosSkippingReplies(*regions, p);
  if (index != 0) RepaintAtCaret(window, instance, *regions, index);
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 0);
}

// Covers only the list of kind 0 and sends no notices. Unlike RepaintAtCaret it asks neither for
// the focus nor for the style bit, so the field is invalidated in both states.
void RepaintRangeFieldAtCaret(HWND window, CEditorInstance* instance) {
  const RangeFieldList* marked = instance->range_fields[0];
  if (marked == nullptr || marked->count == 0 || marked->entries == nullptr) return;
  const int32_t p = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  const int index = FindRangeFieldAtPosSkippingReplies(*marked, p);
  if (index == 0) return;
  const RangeFieldEntry& entry = marked->entries[index - 1];
  if ((GetRangeFieldDisplayFlags(*marked, entry) & 0x3) == 0x1) {
    InvalidateCharRange(window, instance, nullptr, entry.start, entry.end);
  }
}

}  // namespace qd
