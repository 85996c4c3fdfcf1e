#include "render/frame_bars.h"

#include <algorithm>

#include "layout/line_entry.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/pixel_step.h"

namespace qd {

void PaintFrameBars(const LinePaintContext& context) {
  const SectionGeometry* geometry = context.geometry;
  const LineFormatRecord& line = *context.line;
  if (!geometry || !(geometry->filled & kGeometryHorizontal) || line.column < 2) return;
  const bool table_line = (line.cell_flags & kCellLine) != 0;
  if (table_line && !(line.cell_flags & kCellReachesLeft)) return;
  const int32_t gap = geometry->column_left - geometry->band_left;
  const int32_t width = SnapToStep(std::min<int32_t>(geometry->separator_width, gap), context.step_x);
  if (geometry->separator_width <= 0) return;
  int32_t bottom = line.paint_bottom;
  if (geometry->filled & kGeometryVertical) bottom = std::min(bottom, geometry->text_bottom);
  const HDC dc = context.MetricsDc();
  const int32_t top_y = context.y_offset;
  const int32_t bottom_y = context.y_offset + SnapHeightToPixels(dc, context.instance, line.top, bottom);
  if (bottom_y <= top_y) return;
  const bool grey = context.Grey() && context.target == kDrawScreen;
  const COLORREF colour = grey ? GetSysColor(COLOR_GRAYTEXT) : geometry->separator_color;
  Draw_SolidBox(context.out, context.device, geometry->band_left, top_y, width, bottom_y - top_y, false, colour,
                context.target);
}

}  // namespace qd
