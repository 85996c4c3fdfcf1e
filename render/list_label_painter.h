// The label of a list paragraph's first line (a bullet or the number text), painted as one
// segment between the indent start and the text start (before the indent start in a
// right-to-left paragraph).
#pragma once

#include "render/line_paint_context.h"
#include "store/char_run.h"

namespace qd {

constexpr ErrorCode kErrorListLabelBuffer = 0x1EC0;

void PaintListLabel(const LinePaintContext& context, const CharRun& run);

}  // namespace qd
