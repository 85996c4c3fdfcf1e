#include "fields/check_box.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/field_lookup.h"
#include "fields/text_field_access.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kCheckBoxType = 14;

// The type value and where the first character stands; false when not a check box with one.
bool FindCheckBox(const CEditorInstance* instance, uint16_t field_id, uint32_t* value, FieldLocator* where) {
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  if (GetFieldTypeData(instance, field_id, &data) == 0 || data.field_type != kCheckBoxType) return false;
  *value = data.type_value;
  int32_t length = 0;
  return FindField(instance, field_id, where, &length) && length > 0;
}

WCHAR& FirstChar(const FieldLocator& where) { return where.first_block->text.data()[where.first_start - 1]; }

}  // namespace

int GetCheckBoxState(const CEditorInstance* instance, uint16_t field_id) {
  uint32_t value = 0;
  FieldLocator where{};
  if (!FindCheckBox(instance, field_id, &value, &where)) return kCheckBoxNeither;
  const WCHAR c = FirstChar(where);
  if (c == static_cast<WCHAR>(value >> 16)) return kCheckBoxUnchecked;
  if (c == static_cast<WCHAR>(value & 0xFFFF)) return kCheckBoxChecked;
  return kCheckBoxNeither;
}

bool ToggleCheckBox(HWND window, CEditorInstance* instance, uint16_t field_id) {
  uint32_t value = 0;
  FieldLocator where{};
  if (!FindCheckBox(instance, field_id, &value, &where)) return false;
  WCHAR& c = FirstChar(where);
  const auto checked = static_cast<WCHAR>(value & 0xFFFF);
  c = c == checked ? static_cast<WCHAR>(value >> 16) : checked;
  const int32_t range[2] = {where.doc_start - 1, where.doc_end};
  (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  QueueNotification(instance, QDN_CHECKBOXCHANGED, field_id, 0);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return true;
}

}  // namespace qd
