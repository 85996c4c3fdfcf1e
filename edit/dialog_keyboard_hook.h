// The dialog keyboard hook: the modeless find, replace and symbol dialogs get their dialog
// keys (Tab, Enter, Escape) although the host's message loop never calls IsDialogMessageW
// for them. A WH_GETMESSAGE hook on the editor window's thread offers each key message the
// loop takes to the dialogs; a key a dialog handled reaches the loop as WM_NULL.
//
// The hook is installed when the first of the dialogs opens and removed once none of them
// exists. Keys still waiting in the queue stay there, whoever they are for.
#pragma once

#include "qdwin/types.h"

namespace qd {

enum class ModelessDialog : int { kFind = 0, kReplace = 1, kSymbol = 2 };

// The process-wide dialog windows (null when closed).
HWND GetModelessDialog(ModelessDialog kind);
void SetModelessDialog(ModelessDialog kind, HWND dialog);

// For the thread that owns the editor window; nothing when the hook is installed already.
void InstallDialogHook(HWND window);
// Removes the hook when it is installed and none of the three dialogs exists any more.
void RemoveDialogHook();
bool IsDialogHookInstalled();

}  // namespace qd
