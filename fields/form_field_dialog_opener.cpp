/*
 * Opens the dialog for one form field and writes confirmed values back to the field. Fill gathers
 * the field's settings into a values block, OpenDialog works on that block, and Apply turns it
 * into a property request and hands the same request to undo. The values block owns the memory
 * handles it carries until FreeFormFieldBlocks runs at the end. A hosted dialog is only opened
 * here: its values are not applied and the focus is not put back.
 */
#include "fields/form_field_dialog_opener.h"

#include <cstring>

#include "core/focus_change.h"
#include "core/module_state.h"
#include "dialogs/form_field_dialog.h"
#include "dialogs/open_dialog.h"
#include "fields/check_box.h"
#include "fields/date_fields.h"
#include "fields/field_data_table.h"
#include "fields/field_properties.h"
#include "fields/text_field_access.h"
#include "qd34.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr uint8_t kFirstFormFieldType = 14;
constexpr uint8_t kLastFormFieldType = 17;
constexpr uint16_t kFieldPropertiesSize = 82;
constexpr uint16_t kRequestAll = 7;
constexpr DWORD kColourUnchanged = 0x80000000u;

// The copy is fixed memory, whose handle is also its address, so it can be written without a lock.
// An empty block or one that cannot be locked gives null.
HGLOBAL CopyBlock(HGLOBAL block, uint32_t size) {
  if (block == nullptr || size == 0) return nullptr;
  const void* from = GlobalLock(block);
  if (from == nullptr) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
  if (copy != nullptr) std::memcpy(copy, from, size);
  GlobalUnlock(block);
  return copy;
}

bool Fill(HWND window, CEditorInstance* instance, uint16_t id, bool hosted, FormFieldDialogValues* values) {
  uint8_t type = 0;
  if (!FieldExists(instance, id, &type) || type < kFirstFormFieldType || type > kLastFormFieldType) return false;
  FieldTypeData data{};
  data.request_flags = kTypeDataCopy;
  FieldProperties properties{};
  if (GetFieldTypeData(instance, id, &data) == 0 || !GetFieldProperties(instance, id, &properties)) {
    // The type data may already have been copied when the properties fail. The values block does
    // not own that copy yet, so it is freed here.
    const HGLOBAL copy = data.data;
    if (copy != nullptr) GlobalFree(copy);
    return false;
  }
  FillDialogHeader(window, instance, hosted, 0, &values->header);
  // A unit of 0 in the instance falls back to the module's setting.
  values->unit = instance->dialog_unit != 0 ? instance->dialog_unit : GetModuleState().measurement_system;
  values->field_id = id;
  values->width = properties.width;
  values->type = type;
  // Two characters share one value, the checked one in the low word: 0x00420041 gives 0x41 checked
  // and 0x42 unchecked. Apply packs them the same way.
  values->checked_char = static_cast<uint16_t>(data.type_value & 0xFFFF);
  values->unchecked_char = static_cast<uint16_t>(data.type_value >> 16);
  values->type_data = data.data;
  values->type_data_size = data.data_size;
  FieldDataEntry entry{};
  // A field without such an entry keeps the zeros set by the caller.
  if (GetFieldDataEntry(instance, id, &entry)) {
    values->host_value = entry.host_value;
    values->host_data = CopyBlock(entry.host_data, entry.host_size);
    // If the copy failed the size is 0 too, so no size stands without its block.
    values->host_data_size = values->host_data != nullptr ? entry.host_size : 0;
  }
  values->name = GetFieldNameCopy(instance, id);
  if (type == kFormFieldCheckBox) {
    values->checked_symbols = GetCheckBoxSymbols(instance, id, true);
    values->unchecked_symbols = GetCheckBoxSymbols(instance, id, false);
  }
  if (type == kFormFieldDate) values->date_pictures = GetDateFormatList(instance, id);
  return true;
}

void Apply(HWND window, CEditorInstance* instance, const FormFieldDialogValues& values) {
  FieldProperties properties{};
  properties.size = kFieldPropertiesSize;
  // The dialog values bring no colour along, so this marker takes its place in the request.
  properties.color = kColourUnchanged;
  properties.width = values.width;
  properties.request = kRequestAll;
  properties.host_value = values.host_value;
  properties.host_size = values.host_data_size;
  properties.type = values.type;
  properties.type_value = static_cast<DWORD>(values.checked_char) | static_cast<DWORD>(values.unchecked_char) << 16;
  properties.type_size = values.type_data_size;
  properties.name = values.name;
  const HGLOBAL host = values.host_data;
  const HGLOBAL type = values.type_data;
  // The request holds plain pointers into these blocks, so they stay locked until both the field
  // and the undo data have been served.
  properties.host_data = host != nullptr ? GlobalLock(host) : nullptr;
  properties.type_data = type != nullptr ? GlobalLock(type) : nullptr;
  (void)SetFieldProperties(window, instance, values.field_id, &properties);
  AttachUndoData(window, QDM_FORMFIELDDIALOG, 0, &properties, instance);
  // Tested by pointer and not by handle: a block that could not be locked must not be unlocked.
  if (properties.host_data != nullptr) GlobalUnlock(host);
  if (properties.type_data != nullptr) GlobalUnlock(type);
}

}  // namespace

LRESULT OpenFormFieldDialog(HWND window, CEditorInstance* instance, uint16_t field_id, bool hosted) {
  FormFieldDialogValues values;
  // Fill leaves some members untouched, depending on the field's type and data, and the final free
  // must find null there.
  std::memset(static_cast<void*>(&values), 0, sizeof(values));
  // A failed Fill has put no blocks into the values, so there is nothing to free on this way out.
  if (!Fill(window, instance, field_id, hosted, &values)) return 0;
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourFocusRedirected;
  const LRESULT result = OpenDialog(instance, QDDLG_FORMFIELD, 0, &values);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  // The window that had the focus may have been destroyed or hidden while the dialog was open.
  if (!hosted && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  // Must come before the free below, because it locks the same blocks.
  if (!hosted && result == kDialogConfirmed) Apply(window, instance, values);
  // A hosted dialog took its blocks: what is left here is the caller's to free.
  FreeFormFieldBlocks(&values);
  return result;
}

}  // namespace qd
