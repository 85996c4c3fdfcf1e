// Page-number fields: their text and the walk that writes it (see page_number_fields.h).
#include "fields/page_number_fields.h"

#include "core/instance_access.h"
#include "fields/text_field_access.h"
#include "format/list_labels.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qdwin/user.h"

namespace qd {
namespace {
constexpr uint32_t kStyleSuspend = 0x80000000 | 0x80;
constexpr uint16_t kStateWritingPageNumbers = 0x4000;
constexpr int kDecimal = 3;
}  // namespace

std::u16string PageNumberFieldText(int field_type, bool has_data, uint32_t type_data, int32_t page, int32_t page_count) {
  std::u16string text;
  if (!has_data) {
    FormatListNumber(page, kDecimal, &text);
    return text;
  }
  // Zero halves stand for the defaults: numbering from page 1, in decimal.
  const int first_page = (type_data & 0xFFFF) != 0 ? static_cast<int>(type_data & 0xFFFF) : 1;
  const int numbering = (type_data >> 16) != 0 ? static_cast<int>(type_data >> 16) : kDecimal;
  // A page count ignores the first-page number: it counts pages, it does not name one.
  const int value = field_type == kFieldPageCount ? page_count : page + first_page - 1;
  FormatListNumber(value, numbering, &text);
  return text;
}

ErrorCode UpdatePageNumberFields(HWND window, int32_t page, int32_t page_count) {
  LockedInstance instance(window);
  if (!instance) return kOk;
  const uint32_t saved = instance->style_options & kStyleSuspend;
  instance->style_options |= kStyleSuspend;
  // The numbers are not the user's edit: a selected object stays selected (writing the text
  // would end object selection) and is never replaced by the new text.
  const HWND selected_object = instance->selected_object_window;
  instance->selected_object_window = nullptr;
  ErrorCode rc = kOk;
  bool written = false;
  for (uint16_t id = FindAdjacentField(instance.get(), 0, kFilterPageNumber | kFilterPageCount); id != 0 && rc == kOk;
       id = FindAdjacentField(instance.get(), id, kFilterPageNumber | kFilterPageCount)) {
    FieldTypeData data{};
    const bool typed = GetFieldTypeData(instance.get(), id, &data) != 0;
    const std::u16string text = PageNumberFieldText(data.field_type, typed, data.type_value, page, page_count);
    if (FieldShowsText(instance.get(), id, text.c_str())) continue;
    written = true;
    instance->state_bits |= kStateWritingPageNumbers;
    rc = static_cast<ErrorCode>(SetFieldText(window, instance.get(), id, text.c_str(), 0) >> 16);
    instance->state_bits &= static_cast<uint16_t>(~kStateWritingPageNumbers);
  }
  // New numbers must be laid out before the window paints them.
  if (written) (void)ReformatAndDisplay(window, nullptr, nullptr, instance.get(), kReformatFormatOnly);
  instance->style_options = (instance->style_options & ~kStyleSuspend) | saved;
  if (instance->selected_object_window == nullptr && selected_object != nullptr && IsWindow(selected_object)) {
    instance->selected_object_window = selected_object;
  }
  return rc;
}

}  // namespace qd
