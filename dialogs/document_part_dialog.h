// The document part dialog (template 33): the part names of a multi-part file in a list; the
// only way out is OK (a click, Enter or a double click on a name), which leaves the list's
// selection in the caller's record (0xFFFF when none). It runs modally only.
#pragma once

#include "io/document_part_choice.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr int kDocumentPartList = 91;

INT_PTR CALLBACK DocPartSelectionDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// 2 after OK, 0 when the dialog could not be opened.
LRESULT OpenDocumentPartDialog(DocumentPartDialogValues* values);

}  // namespace qd
