// ResetDocument: the document becomes the empty default document: one empty block with the
// first font of the old document and the default section format, no objects, no fields, empty
// range-field lists, no protection (unless read-only), the caret at the start.
//
// What stays true: whatever fails on the way, the window ends with a valid one-block empty
// document (the first error is still returned), and it is laid out again in every case.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

[[nodiscard]] ErrorCode ResetDocument(HWND window, CEditorInstance* instance);

}  // namespace qd
