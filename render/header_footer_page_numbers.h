// Page numbers in a header or footer window for the page it is about to be shown on: the
// one step that page-view painting, printing, export and activation take before a
// header/footer window paints (or is edited) for page N.
//
// What stays true: the child's page-number fields show the number that the parent's
// numbering gives page N and its page-count fields the pages of that numbering range; the
// child's notification and display suppression bits are as they were before the call.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Writes the numbers of page `page` (the parent's page number, 1-based) into the page-number
// and page-count fields of the header/footer window `child`. Call it before locking the
// child's instance and before laying out or painting it. kOk when the child has no fields.
[[nodiscard]] ErrorCode PrepareHeaderFooterForPage(const CEditorInstance* parent, HWND child, int32_t page);

}  // namespace qd
