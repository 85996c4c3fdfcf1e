// The in-process clipboard: formats in the order they were set, each holding a handle the
// clipboard owns (a HGLOBAL, or a GDI object for CF_BITMAP and the like, or a metafile for
// CF_ENHMETAFILE; freed by EmptyClipboard or by a later SetClipboardData of the format),
// or nothing yet (delayed rendering: WM_RENDERFORMAT asks the owner when it is read).
#pragma once

#include "user/window.h"

namespace qdwin::user {

// The owner is going: WM_RENDERALLFORMATS, then the unrendered formats are dropped.
void ClipboardOwnerDestroyed(Window* window);

}  // namespace qdwin::user
