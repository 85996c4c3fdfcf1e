// Filled rectangles through the drawing layer: pattern fills with the selected brush, solid
// and translucent fills, frames of four bars. Coordinates pass through the output device when
// one is given. Only Draw_SolidBox resolves the automatic colour; the other primitives take a
// plain COLORREF.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

constexpr COLORREF kGreyBoxColour = 0xC0C0C0;

// Fills (x, y, width, height) with the selected brush (GDI: PatBlt PATCOPY) or the current
// fill (SVG). GDI's result; 1 on the SVG road.
BOOL Draw_PatRect(OutputContext context, const OutputDevice* device, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t target);
void Draw_FillRect(OutputContext context, const OutputDevice* device, COLORREF colour, const RECT& rect,
                   uint32_t target);
// Grey flag: 0xC0C0C0 whatever the colour; else the automatic colour is the window-text colour.
void Draw_SolidBox(OutputContext context, const OutputDevice* device, int32_t x, int32_t y, int32_t width,
                   int32_t height, bool grey, COLORREF colour, uint32_t target);
// Four bars of `thickness` inside the rectangle, drawn with one brush.
void Draw_Frame(OutputContext context, const OutputDevice* device, COLORREF colour, const RECT& rect,
                int32_t thickness, uint32_t target);
// A plain GDI fill with a brush of the colour made for it, for painters that draw on a DC
// directly (no output device, no SVG road); nothing when the brush cannot be made.
void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour);
// The colour blended over what lies beneath at a constant alpha (0..255).
BOOL Draw_AlphaRect(OutputContext context, const OutputDevice* device, const RECT& rect, COLORREF colour,
                    uint8_t alpha, uint32_t target);

}  // namespace qd
