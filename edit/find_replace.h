// Replacing matches: the selection replaced and the search gone on (down or up, through the
// areas), and replace all over a control's text and areas.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

// Replaces a non-empty selection of the window by the text, as QDM_REPLACESEL does with
// plain text: 2 replaced, 1 nothing selected, 0 refused.
LRESULT ReplaceSelectionForFind(HWND window, CEditorInstance* instance, const WCHAR* text);

// A non-empty selection is replaced by the record's replacement text (its answer in
// *replaced, 0 when there was none), then the search goes on. 1 when a next match was found.
int ReplaceAndFindNext(HWND window, FindDialogRecord* record, LRESULT* replaced);
int ReplaceAndFindPrevious(HWND window, FindDialogRecord* record, LRESULT* replaced);

// Replaces every match in the control whose top control window is `window`: the number of
// replacements (0 in a window that is not its own top control window). Notifies
// QDN_CONTENTCHANGED after the notification bits are back when something was replaced.
uint32_t ReplaceAll(HWND window, CEditorInstance* instance, FindDialogRecord* record);

}  // namespace qd
