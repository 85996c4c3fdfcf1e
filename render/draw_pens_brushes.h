// Selecting a solid brush or pen for the shapes that follow, and putting the previous one back.
//
// Every select is followed, after the drawing, by the matching restore with the value it
// returned and the same target; the restore deletes what the select created, so a paint
// leaves the GDI object count as it found it. On the SVG road the fill and the stroke are
// state of the document: select sets them, restoring the pen clears the stroke, restoring
// the brush leaves the fill.
#pragma once

#include <cstdint>

#include "render/output_context.h"

namespace qd {

// The previous brush (null on the SVG road, or when the brush could not be made).
HBRUSH Draw_SelectBrush(OutputContext context, COLORREF colour, uint32_t target);
void Draw_RestoreBrush(OutputContext context, HBRUSH previous, uint32_t target);
// GDI pens are one device pixel whatever the width; the SVG stroke uses the width.
HPEN Draw_SelectPen(OutputContext context, COLORREF colour, int32_t width, uint32_t target);
void Draw_RestorePen(OutputContext context, HPEN previous, uint32_t target);

// The SVG module's colour bytes for a COLORREF.
BOOL SetSvgFill(HSVGDOC document, COLORREF colour, BYTE alpha);

}  // namespace qd
