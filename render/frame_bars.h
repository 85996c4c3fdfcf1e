// Beside the lines of a page-view column: the column separator line at the left edge of every
// column after the first (on every target). The page frame's side bars, which need the page
// view's frame geometry, come with page view painting.
#pragma once

#include "render/line_paint_context.h"

namespace qd {

void PaintFrameBars(const LinePaintContext& context);

}  // namespace qd
