// The extent of the laid-out document: its height and widest line, the scrollable height of
// a vertically scrolling control, and keeping the caret in view.
//
// UpdateDocumentHeight lives in view_extent.cpp and ScrollCaretIntoView in caret_in_view.cpp,
// beside the rest of the view's scrolling.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Selector '%': the widest line (text end - text start); '+': the rightmost text end; '&':
// the bottom of the last shown line (a block whose trailing entry cut the text ends it).
// Any other selector 0.
int32_t GetDocumentExtent(const CEditorInstance* instance, char selector);
// The document y where the laid-out text ends: the last block's y plus its trailing entry's.
int32_t GetTextEndY(const CEditorInstance* instance);
// For a vertically scrolling control: stores the scrollable height (the text end plus half
// a view, at least a view plus 300 twips; the last page's bottom in page view), updates the
// extent and queues QDN_DOCUMENTHEIGHTCHANGED when it changed.
void UpdateDocumentHeight(HWND window, CEditorInstance* instance, HDC dc);
// Posts the scroll requests that bring the caret into view (flags 0x1, 0x2, 0x4, 0x8: to an
// absolute position instead of by code); a control that does not scroll only reports where
// the caret lies. 1 when a vertical scroll was requested, else whether a horizontal one was.
int ScrollCaretIntoView(HWND window, CEditorInstance* instance, HDC dc, int force, uint32_t flags);

}  // namespace qd
