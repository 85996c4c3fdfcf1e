// Beside the lines of a page-view column: the page frame's side bars (on the screen; the
// header and footer areas and printing draw the rest of the frame) and the column separator
// line at the left edge of every column after the first (on every target).
#pragma once

#include "render/line_paint_context.h"

namespace qd {

constexpr int16_t kFrameHiddenOnFirstPage = 0x10;
constexpr int16_t kFrameHiddenOnLaterPages = 0x8;

void PaintFrameBars(const LinePaintContext& context);

}  // namespace qd
