// Lines, polygons, rounded rectangles, edges and focus rectangles through the drawing layer.
// Lines and shapes use the pen and brush the caller selected (Draw_SelectPen/Brush); on the SVG
// road the document's current stroke and fill.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

constexpr COLORREF kSvgFocusColour = 0x7F7F7F;

// GDI DrawEdge, unmapped; the SVG road draws a one-unit frame in the window-frame colour
// whatever the kind and flags.
BOOL Draw_Edge(OutputContext context, const RECT& rect, UINT edge, UINT flags, uint32_t target);
// GDI DrawFocusRect of the unmapped rectangle; the SVG road draws dot-size squares every two
// dot sizes along the four sides (mapped).
void Draw_FocusRect(OutputContext context, const OutputDevice* device, const RECT& rect, int32_t dot_size,
                    uint32_t target);
// Unmapped: the caller's coordinates go to GDI or the SVG module as they are.
void Draw_Line(OutputContext context, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t target);
// The two points mapped as the corners of one rectangle, then Draw_Line.
void Draw_ScaledLine(OutputContext context, const OutputDevice* device, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2, uint32_t target);
// GDI's result; 0 when the mapped copy cannot be made; 1 on the SVG road.
BOOL Draw_Polygon(OutputContext context, const OutputDevice* device, const POINT* points, int count,
                  uint32_t target);
// The polygons in turn, each one's points after the one before; 0 at the first failure (the
// rest are not drawn), else 1 (also for no polygon at all).
BOOL Draw_Polygons(OutputContext context, const OutputDevice* device, const POINT* points, const int* counts,
                   int polygons, uint32_t target);
// The rectangle mapped, the corner sizes not; the corner option only matters to SVG.
BOOL Draw_RoundRect(OutputContext context, const OutputDevice* device, const RECT& rect, int32_t corner_width,
                    int32_t corner_height, uint16_t svg_option, uint32_t target);

}  // namespace qd
