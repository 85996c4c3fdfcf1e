// ResetStyleSheet: a reset document's style sheet gets a fresh default paragraph tree, built
// from the font of the old tree's default style.
//
// What stays true: only the window that owns the sheet replaces its tree (a header or footer
// window shares its parent's sheet and leaves it alone), and the sheet always holds a tree:
// when the new one cannot be made, the old one stays.
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

constexpr ErrorCode kErrorResetStyleSheet = 0x1E10;

// Queues QDN_STYLESHEETCHANGED when the tree was replaced.
[[nodiscard]] ErrorCode ResetStyleSheet(HWND window, CEditorInstance* instance);

}  // namespace qd
