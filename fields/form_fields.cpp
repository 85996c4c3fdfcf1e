/*
 * Reacts when the caret enters or leaves a form field, handles Tab and Space in form fields, and
 * reports changed fields once they are left. MarkFormFieldChanged records a change and sets the
 * pending bit; OnCurrentFieldChanged adds the due bit when the caret leaves a typed form field.
 * FlushFormFieldNotices acts when both bits are set, then clears them. The running bit keeps
 * changes made during a flush from being recorded as new ones. Entering a drop-down or date field
 * may also open its pop-up, and leaving it closes that again.
 */
#include "fields/form_fields.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/selection_ends.h"
#include "fields/caret_field.h"
#include "fields/date_field_changes.h"
#include "fields/date_fields.h"
#include "fields/field_data_table.h"
#include "fields/field_lookup.h"
#include "fields/field_select.h"
#include "fields/form_field_popup.h"
#include "fields/text_field_access.h"
#include "fields/typing_field_services.h"
#include "layout/layout_requests.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/char_range_invalidation.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint16_t kFormFillingAllowed = 0x800;
constexpr int kViewColourActiveField = 5;
constexpr uint32_t kNoColour = 0x60000000;
// Tab walks the four form types and skips fields locked for form filling; 0x10 walks back.
constexpr uint32_t kNextFormField = 0x3C0020;
constexpr uint32_t kPreviousFormField = 0x3C0030;

bool IsProtected(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourProtected) != 0; }

// The field's own lock counts just in a protected instance; elsewhere it has no effect here.
bool LockedForFilling(const CEditorInstance* instance, uint8_t extra) {
  return IsProtected(instance) && (extra & kFieldExtraFormLocked) != 0;
}

void RepaintIfHighlighted(HWND window, CEditorInstance* instance, uint16_t field_id) {
  FieldLocator where{};
  // The field just left may have been deleted meanwhile, and then there is nothing to repaint.
  if (field_id == 0 || !FindField(instance, field_id, &where, nullptr)) return;
  // Either the field carries its own highlight flag, or it is a form field and a colour for the
  // active field is set.
  const bool highlighted = (where.flags & kFieldFlagHighlight) != 0 ||
                           (IsFormFieldType(where.type) && instance->view_colors[kViewColourActiveField] != kNoColour);
  if (highlighted) InvalidateCharRange(window, instance, nullptr, where.doc_start - 1, where.doc_end);
}

// Returns 0 when Tab is to be treated as an ordinary key: with Ctrl or Alt, with a selection, in
// an unprotected instance, without permission to fill forms, or with the caret outside a form
// field.
uint32_t TabToFormField(HWND window, CEditorInstance* instance, uint16_t modifiers) {
  if ((modifiers & (QDMOD_CTRL | QDMOD_ALT)) != 0 || !IsSelectionEmpty(instance) || !IsProtected(instance) ||
      (instance->allowed_operations & kFormFillingAllowed) == 0) {
    return 0;
  }
  uint8_t type = 0;
  const uint16_t current = GetCaretFieldId(instance, nullptr, nullptr, &type);
  if (current == 0 || !IsFormFieldType(type)) return 0;
  const uint32_t filter = (modifiers & QDMOD_SHIFT) != 0 ? kPreviousFormField : kNextFormField;
  const uint16_t next = FindAdjacentField(instance, current, filter);
  if (next != 0) (void)SelectField(window, instance, 0, next);
  return 1;  // taken even when there is no other form field
}

uint32_t SpaceOnCheckBox(HWND window, CEditorInstance* instance) {
  uint8_t type = 0, extra = 0;
  const uint16_t current = GetCaretFieldId(instance, nullptr, &extra, &type);
  if (current == 0 || type != kFieldTypeCheckBox || !CanEditFormFields(instance) || LockedForFilling(instance, extra)) {
    return 0;
  }
  // The answer to the message becomes the result, so a 0 from it reports Space as not taken.
  return static_cast<uint32_t>(SendMessageW(window, QDM_TOGGLECHECKBOX, current, 0));
}

}  // namespace

void OnCurrentFieldChanged(HWND window, HDC dc, CEditorInstance* instance, uint16_t old_id, uint8_t old_type) {
  // The instance already describes the new field, which is why the old one comes in as parameters.
  // Its leaving notice and the closing of its pop-up come before the new field is entered, since
  // there is one pop-up to share.
  if (old_id != 0) {
    QueueNotification(instance, QDN_FIELDLEFT, old_id, 0);
    if (old_type == kFieldTypeDropDown || old_type == kFieldTypeDate) CloseFieldPopup(window, instance, old_type);
    const uint32_t bits = instance->behaviour_options;
    // Leaving makes recorded changes due. A user who types three characters and moves on thus
    // causes one flush, not three. During a flush the bit is left alone, as the flush clears it at
    // its end.
    if (IsTypedFormFieldType(old_type) && (bits & kBehaviourFormFieldsPending) != 0 &&
        (bits & kBehaviourFormFieldFlushRunning) == 0) {
      instance->behaviour_options |= kBehaviourFormFieldFlushDue;
    }
  }
  const uint16_t id = instance->caret_field_id;
  if (id == 0) return;
  QueueNotification(instance, QDN_FIELDENTERED, id, 0);
  const uint8_t type = instance->caret_field_type;
  if (type != kFieldTypeDropDown && type != kFieldTypeDate) return;
  const uint32_t requests = instance->layout_request_bits;
  // The pop-up has to be requested and not suppressed, and the field must be open to editing. With
  // a selection or without display it stays closed.
  const bool may_open = (requests & kRequestOpenFieldPopup) != 0 && (requests & kRequestNoFieldPopups) == 0 &&
                        CanEditFormFields(instance) && !LockedForFilling(instance, instance->caret_field_extra) &&
                        IsSelectionEmpty(instance) && (instance->style_options & kStyleNoDisplay) == 0;
  if (!may_open) return;
  if (type == kFieldTypeDropDown) {
    OpenDropDownPopup(window, instance, dc, id);
  } else {
    OpenDatePopup(window, instance, dc, id);
  }
}

bool MarkFormFieldChanged(CEditorInstance* instance, uint16_t field_id, uint8_t type) {
  if (!IsTypedFormFieldType(type)) return false;
  // Updating a date during the flush can change its text; refusing the mark here keeps that from
  // starting another flush.
  if ((instance->behaviour_options & kBehaviourFormFieldFlushRunning) != 0) return false;
  if ((instance->style_options & kStyleNotificationsOff) != 0) return false;
  // The pending bit is set after the field's data record took the mark, so it does not stand for a
  // field without one.
  if (!MarkFieldDataState(instance, field_id, kFieldChanged)) return false;
  instance->behaviour_options |= kBehaviourFormFieldsPending;
  return true;
}

void FlushFormFieldNotices(HWND window, CEditorInstance* instance) {
  constexpr uint32_t kDue = kBehaviourFormFieldsPending | kBehaviourFormFieldFlushDue;
  const uint32_t bits = instance->behaviour_options;
  // Pending alone means the caret is still in the changed field; nothing is reported until the due
  // bit joins it.
  if ((bits & kDue) != kDue || (bits & kBehaviourFormFieldFlushRunning) != 0) return;
  if ((instance->state_bits & kStateFlushRunning) != 0) return;
  if (instance->field_data == nullptr || instance->field_data_count == 0) {
    // Without field data there is nothing to report, and the bits are dropped so that later calls
    // return early.
    instance->behaviour_options &= ~(kDue | kBehaviourFormFieldFlushRunning);
    return;
  }
  // Must be set before the loop, because MarkFormFieldChanged tests it while dates are being
  // updated.
  instance->behaviour_options |= kBehaviourFormFieldFlushRunning;
  for (const ChangedField& changed : TakeChangedFieldData(instance)) {
    switch (changed.type_kind) {
      // A date field is updated here with no day given, unlike in ApplyCalendarDate; text and
      // drop-down fields get a queued notice.
      case kFieldTypeDate:
        (void)UpdateDateFieldValue(window, instance, changed.field_id, nullptr);
        break;
      case kFieldTypeTextForm:
        QueueNotification(instance, QDN_TEXTFORMFIELDCHANGED, changed.field_id, 0);
        break;
      case kFieldTypeDropDown:
        QueueNotification(instance, QDN_DROPDOWNFIELDCHANGED, changed.field_id, 0);
        break;
      default:
        break;
    }
  }
  // Clears all three bits together, so the next change starts again from pending.
  instance->behaviour_options &= ~(kDue | kBehaviourFormFieldFlushRunning);
}

// A result of 0 leaves the key to the caller. Just the first typed character is looked at: 9 is
// Tab, 32 is Space.
uint32_t HandleFormFieldKey(HWND window, CEditorInstance* instance, const WCHAR* typed, uint16_t modifiers) {
  if (instance->field_count == 0) return 0;
  if (typed[0] == 9) return TabToFormField(window, instance, modifiers);
  if (typed[0] == 32) return SpaceOnCheckBox(window, instance);
  return 0;
}

void MarkFormFieldChanged(HWND /*window*/, CEditorInstance* instance) {
  // Uses the current field, not the caret's field, and does nothing when that id is 0 or no longer
  // exists.
  const uint16_t id = instance->current_field_id;
  uint8_t type = 0;
  if (id != 0 && FieldExists(instance, id, &type)) (void)MarkFormFieldChanged(instance, id, type);
}

void UpdateFieldHighlight(HWND window, CEditorInstance* instance, uint16_t old_field) {
  const uint16_t current = instance->caret_field_id;
  // Moving within one field changes no highlight. Otherwise both fields are repainted, and an id
  // of 0 on either side is skipped by the helper.
  if (current == old_field) return;
  RepaintIfHighlighted(window, instance, current);
  RepaintIfHighlighted(window, instance, old_field);
}

}  // namespace qd
