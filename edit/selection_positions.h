// The selection as document positions: reading caret and anchor, and setting both.
//
// Least form of SetSelectionRange: the positions are stored without repainting and without
// table-cell selections; a negative position, or one beyond the end, stands for the end of
// the document.
#pragma once

#include <cstdint>

#include "edit/selection_records.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

void GetSelectionPositions(const CEditorInstance* instance, SelectionPositions* positions);
int SetSelectionRange(HWND window, CEditorInstance* instance, int32_t caret, int32_t anchor);
// Caret, anchor and the last layout's caret state at the start of the first block, with the
// points not known yet (the next layout pass computes them).
void PlaceSelectionAtDocumentStart(CEditorInstance* instance);

}  // namespace qd
