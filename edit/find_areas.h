// The other areas a search covers after a window's own text, each searched only when its
// area bit is set: text frames, headers and footers, and footnotes. Inside an area the
// windows are searched from their start (down) or their end (up); the window holding a
// match becomes the record's target.
//
// Footnotes: no footnote text window or footnote editing window exists yet, so both footnote
// searches find nothing; they keep their place in the order and the bound of replace all.
#pragma once

#include "core/editor_instance.h"
#include "edit/find_dialog_record.h"

namespace qd {

// The frames of the window in the order of their vertical position, after `after` (null:
// from the first); from a frame with no more frames, its parent's frames after it.
int SearchTextFrames(HWND window, FindDialogRecord* record, HWND after);
int SearchHeadersFooters(HWND window, FindDialogRecord* record);
// Not during a replace all.
int SearchFootnotes(HWND window, FindDialogRecord* record);
// Only during a replace all, and at most once in each.
int SearchFootnoteText(HWND window, FindDialogRecord* record);

}  // namespace qd
