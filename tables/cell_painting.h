// Painting the cell a table line lies in: its background and frame lines (shared lines
// between neighbours drawn half by each, grey gridlines on the screen for frames of width 0),
// behind the line's text; a cell's last line paints down to its row's end.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"

namespace qd {

void PaintCellsOnLine(const LinePaintContext& context);

}  // namespace qd
