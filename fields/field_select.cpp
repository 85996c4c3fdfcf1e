/*
 * Moves the caret to the start of a field that the caller names by id, name or number. All three
 * ways are first brought down to an id, and nothing is touched until that field is found. The
 * caret is then placed, the edge rule is applied, and the layout and highlight are brought up to
 * date if the rule answers 2.
 */
#include "fields/field_select.h"

#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "edit/selection_ends.h"
#include "fields/field_data_table.h"
#include "fields/field_edges.h"
#include "fields/field_lookup.h"
#include "fields/typing_field_services.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"

namespace qd {

bool SelectField(HWND window, CEditorInstance* instance, int kind, LPARAM value) {
  uint16_t id = 0;
  if (kind == kSelectFieldByName) {
    id = FindFieldByTypeData(instance, reinterpret_cast<const WCHAR*>(value), 0);
  } else if (kind == kSelectFieldByNumber) {
    id = FindFieldByTypeData(instance, nullptr, static_cast<uint32_t>(value));
  } else {
    // Only the low 16 bits count, so 0x10005 selects field 5. An id of 0 is refused below, since
    // runs outside a field carry 0.
    id = static_cast<uint16_t>(value);
  }
  FieldLocator where{};
  if (id == 0 || !FindField(instance, id, &where, nullptr)) return false;
  ReleaseControlCapture(window, instance);
  // Read before the caret moves, because the highlight update needs the field that is being left.
  const uint16_t old_field = instance->caret_field_id;
  SetCaretAt(window, instance, nullptr, where.first_block, static_cast<uint16_t>(where.first_start - 1), true);
  if (ApplyFieldEdgeRule(instance, 1, false) == 2) {
    instance->layout_request_bits |= kRequestOpenFieldPopup;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatLocateCaret);
    UpdateFieldHighlight(window, instance, old_field);
  }
  // A host that selects from its notice handler hears of the move now: the queue is closed.
  if ((instance->state_bits & kStateFlushRunning) != 0) (void)SendNotification(window, QDN_CARETMOVED, 0, 0);
  return true;
}

}  // namespace qd
