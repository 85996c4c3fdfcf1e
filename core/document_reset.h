// ResetDocument: the document becomes empty again.
//
// Least form: every block but the first is deleted and the first block's text removed; the
// first block keeps its formats, and style sheet, objects, fields and protection are not
// touched yet. Caret and anchor go to the start.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

[[nodiscard]] ErrorCode ResetDocument(HWND window, CEditorInstance* instance);

}  // namespace qd
