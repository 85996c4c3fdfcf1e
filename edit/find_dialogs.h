// The modeless find and replace dialogs: opening (or retargeting) one from an editor window,
// the end of a dialog, and the end of both with the last editor window.
//
// A dialog's record is the process-wide record of its kind from its opening until the dialog
// reports FR_DIALOGTERM; the keyboard hook serves the dialogs while any of them is open.
#pragma once

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

// The dialog window, 0 when none could be opened.
LRESULT OpenFindDialog(HWND window, CEditorInstance* instance, FindDialogKind kind);
// FR_DIALOGTERM: the record's owner is cleared, its highlight refreshed, a process-wide record
// freed, and the hook removed once no dialog needs it.
void EndFindDialog(FindDialogRecord* record);

// The selection as a search text: at most 499 characters, blanks and breaks trimmed at both
// ends; an empty text when nothing usable is selected.
void GetSelectionForFind(const CEditorInstance* instance, WCHAR* buffer);

}  // namespace qd
