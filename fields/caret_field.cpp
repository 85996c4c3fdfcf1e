// Least form of the caret's field services: no text field or range field exists yet.
#include "fields/caret_field.h"

#include "core/editor_instance.h"

namespace qd {
namespace {
constexpr uint32_t kBehaviourReadOnly = 0x1;
}  // namespace

uint16_t GetCaretFieldId(const CEditorInstance* /*instance*/, uint8_t* flags, uint8_t* extra, uint8_t* type) {
  if (flags != nullptr) *flags = 0;
  if (extra != nullptr) *extra = 0;
  if (type != nullptr) *type = 0;
  return 0;
}

bool CanEditFormFields(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourReadOnly) == 0; }
void OpenDropDownPopup(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, uint16_t /*field_id*/) {}
void OpenDatePopup(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, uint16_t /*field_id*/) {}
void NotifyCaretRangeFields(HWND /*window*/, CEditorInstance* /*instance*/, int32_t /*previous_position*/,
                            int /*flags*/) {}

}  // namespace qd
