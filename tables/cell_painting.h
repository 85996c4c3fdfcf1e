// Painting the table cells a table line crosses: their backgrounds and frames, behind the
// line's text. Least form until table painting lands: nothing is drawn.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"

namespace qd {

void PaintCellsOnLine(const LinePaintContext& context);

}  // namespace qd
