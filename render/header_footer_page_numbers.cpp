// Page numbers of a header/footer window for one page (see header_footer_page_numbers.h).
#include "render/header_footer_page_numbers.h"

#include "fields/page_number_fields.h"
#include "layout/pages.h"

namespace qd {

ErrorCode PrepareHeaderFooterForPage(const CEditorInstance* parent, HWND child, int32_t page) {
  if (parent == nullptr || child == nullptr) return kOk;
  int32_t pages_in_range = 0;
  const int32_t shown = GetPageNumberInfo(parent, page, &pages_in_range, nullptr, nullptr);
  return UpdatePageNumberFields(child, shown, pages_in_range);
}

}  // namespace qd
