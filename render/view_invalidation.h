// Invalidating parts of the view after layout: a band of document y, a range of lines, the
// strip below a document end that moved up, and a text frame's outline.
//
// All invalidation ends in RedrawControl, which redraws through the parent for transparent
// controls and adds to the host's pending area in hosted display.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// The band between two document y (twips) across the client width; nothing when top >= bottom.
void InvalidateYBand(HWND window, HDC dc, CEditorInstance* instance, int32_t top, int32_t bottom);
// The lines first..last of the block; full_width widens the union to the client width.
void InvalidateLineRange(HWND window, HDC dc, CEditorInstance* instance, const CTextBlock* block, int32_t first,
                         int32_t last, bool full_width);
// After a formatting pass on the screen: repaints from the new document end down to the old
// one when the end moved up (or always down to the painted bottom with `force`).
void InvalidateBelowDocumentEnd(HWND window, CEditorInstance* instance, HDC dc, int32_t old_end, int32_t new_end,
                                int32_t paint_bottom, bool force);
// The one-pixel outline of a text frame's nested editor window.
void PaintTextFrameOutline(HWND window, HDC dc, CEditorInstance* instance);

}  // namespace qd
