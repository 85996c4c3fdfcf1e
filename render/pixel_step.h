// The pixel step: one device pixel in twips, to which painters snap positions and line
// thicknesses so that bars meet and never vanish. p = (1440000 div (dpi * zoom) + 9) div 10,
// 1 above zoom 10000 (and for a resolution or zoom that is not positive).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int32_t kZoomFinestStep = 10000;

int32_t PixelStep(int32_t dpi, int32_t zoom);
// The step of a DC's axis (LOGPIXELSX or LOGPIXELSY) at the window's zoom.
int32_t PixelStepOf(HDC dc, const CEditorInstance* instance, int axis_index);
// Toward zero onto a multiple of p when |v| > p; otherwise p with the sign of v (p for 0).
int32_t SnapToStep(int32_t value, int32_t step);
// The distance from document y1 to y2 once both (relative to the vertical scroll position) are
// rounded to whole pixels of the DC's vertical axis at the window's zoom.
int32_t SnapHeightToPixels(HDC dc, const CEditorInstance* instance, int32_t y1, int32_t y2);

}  // namespace qd
