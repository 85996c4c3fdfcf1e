// The selection as document positions: reading caret and anchor, setting both with the
// highlight and caret updated, setting them without a pass, and shifting saved positions
// over a replacement.
//
// Out-of-range positions are clamped: a negative one, or one beyond the document length,
// stands for the end of the document. Every setter here resets CaretGoalX.
#pragma once

#include <cstdint>

#include "edit/selection_records.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// SetSelectionRange flags.
constexpr uint32_t kSetSelectionExtend = 0x1;       // reach the caret through ExtendSelectionTo
constexpr uint32_t kSetSelectionKeepCapture = 0x2;  // leave the mouse capture as it is

void GetSelectionPositions(const CEditorInstance* instance, SelectionPositions* positions);
// SetSelectionRange with the four values; answers 1.
int SetSelectionPositions(HWND window, CEditorInstance* instance, HDC dc, const SelectionPositions* positions,
                          uint32_t flags);
// The full setter: cell numbers are document-wide (0 none). (0, -1) and (-1, 0) ask for the
// whole document. dc may be null (the window's own is taken). Answers 1.
int SetSelectionRange(HWND window, CEditorInstance* instance, HDC dc, int32_t caret, int32_t anchor,
                      int32_t caret_cell, int32_t anchor_cell, uint32_t flags);
// The short form of callers that set text positions only.
int SetSelectionRange(HWND window, CEditorInstance* instance, int32_t caret, int32_t anchor);
// Caret at start, anchor at start + length (either side); marks cleared; no pass, no
// repaint. Answers the caret line.
int32_t SetSelectionNoRedraw(CEditorInstance* instance, int32_t start, int32_t length);
// Collapses the selection at a document position and scrolls the caret into view.
void SetCaretAtPosition(HWND window, CEditorInstance* instance, HDC dc, int32_t position);
// Shifts the caret and anchor positions over the replacement of old_length characters that
// end at `end` by new_length characters; 1 when either changed. Cell numbers stay.
int AdjustSelectionPositions(SelectionPositions* positions, int32_t end, int32_t old_length, int32_t new_length);
// Caret, anchor and the last layout's caret state at the start of the first block, with the
// points not known yet (the next layout pass computes them).
void PlaceSelectionAtDocumentStart(CEditorInstance* instance);

}  // namespace qd
