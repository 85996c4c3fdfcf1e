// The lines a text segment carries: underlines (single, double, dotted), strike-out and the
// wavy line of proofing marks and of the font's wavy underline. Bars are filled in the text
// colour through the drawing layer; thicknesses snap to the pixel step so none vanishes.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"

namespace qd {

// Line bits of PaintRunLines.
constexpr uint32_t kLineSingleUnderline = 0x1;
constexpr uint32_t kLineDoubleUnderline = 0x2;
constexpr uint32_t kLineWordsOnly = 0x4;
constexpr uint32_t kLineWavyUnderline = 0x8;
constexpr uint32_t kLineStrikeOut = 0x40;
constexpr uint32_t kLineDottedUnderline = 0x80;

constexpr int32_t kWavyBandHeight = 45;  // twips
constexpr int32_t kWavyPenWidth = 15;
constexpr COLORREF kWavyLineColour = 0x0000FF;

// start_x..end_x on the baseline (target coordinates); bottom_limit bounds the second line.
void PaintRunLines(const LinePaintContext& context, uint32_t lines, int16_t font_id, int32_t start_x,
                   int32_t end_x, int32_t baseline, int32_t bottom_limit, COLORREF colour);
// A wavy line in the band (x1, y)-(x2, y + 45 twips).
void DrawWavyLine(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, COLORREF colour);

}  // namespace qd
