// Page-number fields of header and footer documents: text fields of type 3 (page number) and
// 9 (page count) whose type data holds the first page (low 16 bits) and a list numbering type
// (high 16 bits).
//
// The fields are reached through text_field_access.h, whose least form takes a field's type
// data from its runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

constexpr int kFieldPageNumber = 3;
constexpr int kFieldPageCount = 9;

// The text of a page-number or page-count field; has_data false for a field without typed data.
std::u16string PageNumberFieldText(int field_type, bool has_data, uint32_t type_data, int32_t page, int32_t page_count);
// Writes page numbers into every page-number field of the header/footer window; the first
// error ends the walk. The window's suppression bits are as before on return.
[[nodiscard]] ErrorCode UpdatePageNumberFields(HWND window, int32_t page, int32_t page_count);

}  // namespace qd
