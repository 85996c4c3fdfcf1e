// The hidden editor windows that build or rework a document off screen (a table of
// contents, a copy with its changes accepted).
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// A child editor of parent at (-1000, -1000)-(0, 0), prepared for work nobody sees: no
// undo, page view, style options 0x1001, no notifications.
[[nodiscard]] ErrorCode CreateHelperEditor(HWND parent, const CEditorInstance* instance, UINT id, HWND* window);

}  // namespace qd
