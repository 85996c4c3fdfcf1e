// Behind and around the lines of a paragraph: its background shading and its frame lines
// (sides, top and bottom, double lines, bars at the tab stops). Consecutive boxed paragraphs
// merge into one box; shaded lines meet without gaps because bottoms snap to the pixel step.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"
#include "store/paragraph_entry.h"

namespace qd {

// Paragraph frame bits.
constexpr uint16_t kFrameLeft = 0x1;
constexpr uint16_t kFrameRight = 0x2;
constexpr uint16_t kFrameTop = 0x4;
constexpr uint16_t kFrameBottom = 0x8;
constexpr uint16_t kFrameTabLines = 0x10;
constexpr uint16_t kFrameDouble = 0x40;
constexpr uint16_t kFrameBox = 0x8F;

constexpr COLORREF kNoParagraphBackground = 0x50000000;

void PaintParagraphShading(const LinePaintContext& context, const ParagraphEntry* paragraphs, uint16_t count);
void PaintParagraphBorders(const LinePaintContext& context, const ParagraphEntry* paragraphs, uint16_t count);

}  // namespace qd
