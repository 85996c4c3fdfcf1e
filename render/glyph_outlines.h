// Text drawn as glyph outlines into an SVG document: each character a path, a character
// that already occurred in the same block a reference to its last earlier occurrence.
#pragma once

#include <cstdint>

#include "qdsvggen.h"
#include "qdwin/types.h"

namespace qd {

// 1 (the block is written even when single outlines cannot be read).
BOOL DrawTextAsOutlines(HSVGDOC document, HDC measuring_dc, const WCHAR* text, int count, const int32_t* advances,
                        int32_t x, int32_t y, COLORREF colour, UINT alignment, int16_t font_id,
                        uint16_t size_percent);
// The character's outline as one path at (x, y) with the baseline ascent below y; the number
// of path points, 0 when the outline cannot be read.
int DrawGlyphOutline(HSVGDOC document, HDC dc, WCHAR character, int32_t x, int32_t y, int32_t ascent);

// A FIXED value rounded to the nearest integer, halves away from zero.
int32_t RoundFixed(int16_t integer, uint16_t fraction);

}  // namespace qd
