// Switching all object windows of an editor at once: enabled or disabled (read-only, an
// active header or footer), and whether objects behind the text leave the mouse to it.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void DisableObjectWindows(HWND owner);
void EnableObjectWindows(HWND owner);

// WATCH_BEHINDTEXT on (Set) or off (Clear) for every positioned object of the owner with a
// negative z-order; the first watcher error.
ErrorCode SetBehindTextWatcherFlag(HWND owner, CEditorInstance* instance);
ErrorCode ClearBehindTextWatcherFlag(HWND owner, CEditorInstance* instance);

}  // namespace qd
