// The two ends of the selection as text positions: placing the caret, setting both ends
// from one position, collapsing onto either end, exchanging them, saving and restoring them.
//
// What stays true: the selection is empty exactly when caret and anchor share block and
// offset; after an operation that sets the caret from a block and offset its line is the
// line holding that offset (1 where none is found). Collapsing removes the old highlight
// from the screen before the ends move, so the screen never shows a stale band.
#pragma once

#include <cstdint>

#include "edit/selection_records.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

bool IsSelectionEmpty(const CEditorInstance* instance);
// The 1-based line of the block holding the offset, 1 when none is found.
int32_t LineOfOffset(const CTextBlock* block, int offset);

// Caret first: caret block, anchor block, caret offset, anchor offset, caret and anchor mark.
void SaveSelection(const CEditorInstance* instance, SelectionRange* range);
// From a caret-first range; points untouched, no repaint. Answers the new caret line.
int32_t RestoreSelection(CEditorInstance* instance, const SelectionRange* range);
// Collapses the selection at (block, offset) and runs the selection-only pass.
void SetCaretAt(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, uint16_t offset, bool scroll);
// The end of every explicit placement: an unfocused control that shows a substitute caret
// redraws when its selection collapsed.
void FinishCaretPlacement(HWND window, CEditorInstance* instance);
// Caret = the position, anchor = its block, offset, point and mark, last caret likewise.
void SetSelectionPoint(CEditorInstance* instance, const CaretPosition& position);
// Removes the highlight and moves the anchor onto the caret; the cell marks stay. dc may be
// null.
void CollapseSelectionToCaret(HWND window, CEditorInstance* instance, HDC dc);
// Removes the highlight and moves the caret back to the anchor; both cell marks are
// cleared. dc may be null.
void CollapseSelectionToAnchor(HWND window, CEditorInstance* instance, HDC dc);
// Exchanges caret and anchor without a caret notification.
void SwapCaretAndAnchor(CEditorInstance* instance);
// Caret and anchor at the start of the first block, the view at the top.
void ResetSelectionToStart(CEditorInstance* instance);
// Whether the highlight shows as for a focused control although the control lacks focus.
bool IsSelectionShownActive(HWND window, const CEditorInstance* instance);
// Whether the highlight is on the screen now: the focus, or a selection shown active.
bool IsHighlightShown(HWND window, const CEditorInstance* instance);

}  // namespace qd
