// The caret's field services; pop-ups and range fields are not built yet.
#include "fields/caret_field.h"

#include "core/editor_instance.h"
#include "fields/field_lookup.h"

namespace qd {
namespace {
constexpr uint32_t kBehaviourReadOnly = 0x1;
}  // namespace

uint16_t GetCaretFieldId(const CEditorInstance* instance, uint8_t* flags, uint8_t* extra, uint8_t* type) {
  if (instance->field_count == 0) return GetFieldAtPos(nullptr, 0, flags, extra, type);
  return GetFieldAtPos(instance->caret.block, instance->caret.offset, flags, extra, type);
}

bool CanEditFormFields(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourReadOnly) == 0; }
void OpenDropDownPopup(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, uint16_t /*field_id*/) {}
void OpenDatePopup(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, uint16_t /*field_id*/) {}

}  // namespace qd
