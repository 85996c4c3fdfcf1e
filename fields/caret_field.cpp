// The caret's field services; range fields are not built yet.
#include "fields/caret_field.h"

#include "core/editor_instance.h"
#include "fields/date_field_changes.h"
#include "fields/field_lookup.h"
#include "fields/form_field_popup.h"

namespace qd {
namespace {
constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint16_t kFormFillingAllowed = 0x800;
}  // namespace

uint16_t GetCaretFieldId(const CEditorInstance* instance, uint8_t* flags, uint8_t* extra, uint8_t* type) {
  if (instance->field_count == 0) return GetFieldAtPos(nullptr, 0, flags, extra, type);
  return GetFieldAtPos(instance->caret.block, instance->caret.offset, flags, extra, type);
}

bool CanEditFormFields(const CEditorInstance* instance) {
  if ((instance->behaviour_options & kBehaviourReadOnly) != 0) return false;
  return (instance->behaviour_options & kBehaviourProtected) == 0 ||
         (instance->allowed_operations & kFormFillingAllowed) != 0;
}
// The callers go on without a pop-up when it cannot open: the field stays usable.
void OpenDropDownPopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id) {
  (void)OpenFieldPopup(window, instance, dc, field_id, kFieldTypeDropDown);
}
void OpenDatePopup(HWND window, CEditorInstance* instance, HDC dc, uint16_t field_id) {
  (void)OpenFieldPopup(window, instance, dc, field_id, kFieldTypeDate);
}

}  // namespace qd
