// Painting one laid-out line at its place: on the printer and the screen the viewport moves to
// the line, exports paint at the line's absolute y; lines that the loop lays out and paints on
// the screen go through one bitmap each, so the screen never shows a half-painted line.
//
// The DC comes mapped as the layout pass left it (x in twips, y in pixels) and is left so.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;

// Paints the line at its place on any target; for the SVG target the DC argument carries the
// SVG document.
void PaintLineAt(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record, TextBlockAccess* access,
                 CEditorInstance* instance, CTextBlock* block, uint32_t target, const SectionGeometry* geometry);
// Repaints a freshly laid-out line on the screen through a bitmap; a failed bitmap skips the
// line. Always kOk.
[[nodiscard]] ErrorCode PaintLineBuffered(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record,
                                          TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                                          const SectionGeometry* geometry);
// Fills the band (x in the DC's logical units, right <= 0: the client width; y document
// twips) with the control's background on the screen, or has the parent redraw it behind a
// transparent control; nothing when top >= bottom.
void EraseBand(HWND window, HDC dc, CEditorInstance* instance, int32_t left, int32_t right, int32_t top,
               int32_t bottom);
// Asks the parent to redraw the band (client pixels of the window, cut to its client area).
void RedrawParentBand(HWND window, const RECT& band);

}  // namespace qd
