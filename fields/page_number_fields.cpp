// Page-number fields (least form of the walk, see page_number_fields.h).
#include "fields/page_number_fields.h"

#include "core/instance_access.h"
#include "format/list_labels.h"

namespace qd {
namespace {
constexpr uint32_t kStyleSuspend = 0x80000000 | 0x80;
constexpr int kDecimal = 3;
}  // namespace

std::u16string PageNumberFieldText(int field_type, bool has_data, uint32_t type_data, int32_t page, int32_t page_count) {
  std::u16string text;
  if (!has_data) {
    FormatListNumber(page, kDecimal, &text);
    return text;
  }
  const int first_page = static_cast<int>(type_data & 0xFFFF);
  const int numbering = static_cast<int>(type_data >> 16);
  // A page count ignores the first-page number: it counts pages, it does not name one.
  const int value = field_type == kFieldPageCount ? page_count : page + first_page - 1;
  FormatListNumber(value, numbering, &text);
  return text;
}

ErrorCode UpdatePageNumberFields(HWND window, int32_t /*page*/, int32_t /*page_count*/) {
  LockedInstance instance(window);
  if (!instance) return kOk;
  const uint32_t saved = instance->style_options & kStyleSuspend;
  instance->style_options |= kStyleSuspend;
  // No field store yet: there is no field of type 3 or 9 to visit.
  instance->style_options = (instance->style_options & ~kStyleSuspend) | saved;
  return kOk;
}

}  // namespace qd
