/*
 * Paints the pieces of the page frame's side bars and of the column separator that lie beside one
 * text line, so a full bar builds up as the lines of a page are painted. PaintFrameBars works out
 * one vertical extent, and both painters share it. Each painter then decides from the line's
 * column and cell flags whether this line touches its bar. In table lines only cells that reach
 * the edge in question paint it, so inner cells add nothing.
 */
#include "render/frame_bars.h"

#include <algorithm>

#include "layout/line_entry.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/pixel_step.h"
#include "store/char_run.h"

namespace qd {
namespace {

struct BarExtent {
  int32_t top, bottom;  // target coordinates
};

// From the line's top to its paint bottom, cut at the section's text bottom, on whole pixels.
BarExtent ExtentOf(const LinePaintContext& context) {
  const LineFormatRecord& line = *context.line;
  int32_t bottom = line.paint_bottom;
  // The text bottom is consulted only when the vertical geometry is filled in. A line with paint
  // bottom 15200 on a section ending at 15000 then stops at 15000.
  if (context.geometry->filled & kGeometryVertical) bottom = std::min(bottom, context.geometry->text_bottom);
  return BarExtent{context.y_offset,
                   context.y_offset + SnapHeightToPixels(context.MetricsDc(), context.instance, line.top, bottom)};
}

bool FrameShownOnPage(const SectionGeometry& geometry) {
  // Page numbers 0 and 1 both count as the section's first page.
  const bool first_page = geometry.page_in_section <= 1;
  return !(first_page ? (geometry.border_flags & kFrameHiddenOnFirstPage)
                      : (geometry.border_flags & kFrameHiddenOnLaterPages));
}

COLORREF BarColour(const LinePaintContext& context, COLORREF colour) {
  // Grey wins over a colour of the border's own as well as over the automatic one.
  if (context.Grey()) return GetSysColor(COLOR_GRAYTEXT);
  return colour == kAutomaticColor ? GetSysColor(COLOR_WINDOWTEXT) : colour;
}

void PageFrameBars(const LinePaintContext& context, BarExtent extent) {
  const SectionGeometry& geometry = *context.geometry;
  const LineFormatRecord& line = *context.line;
  if (context.target != kDrawScreen || !FrameShownOnPage(geometry)) return;
  RECT frame{};
  int32_t widths[4] = {};
  SectionGeometryToDevice(context.instance, geometry, context.MetricsDc(), false, &frame, widths);
  const bool table_line = (line.cell_flags & kCellLine) != 0;
  const bool left = line.column == 1 && (!table_line || (line.cell_flags & kCellReachesLeft));
  // A line also counts as last when its box ends at the page's right edge, whatever its column
  // number.
  const bool last_column = line.column >= geometry.columns || line.box_right == geometry.page_right;
  const bool right = last_column && (!table_line || (line.cell_flags & kCellReachesRight));
  const int32_t height = extent.bottom - extent.top;
  if (left && widths[0] > 0) {
    Draw_SolidBox(context.out, context.device, frame.left, extent.top, widths[0], height, false,
                  BarColour(context, geometry.border_colors[0]), context.target);
  }
  // The right bar grows inward from the frame's edge: with the edge at 800 and a width of 3 it
  // starts at 797.
  if (right && widths[2] > 0) {
    Draw_SolidBox(context.out, context.device, frame.right - widths[2], extent.top, widths[2], height, false,
                  BarColour(context, geometry.border_colors[2]), context.target);
  }
}

void ColumnSeparator(const LinePaintContext& context, BarExtent extent) {
  const SectionGeometry& geometry = *context.geometry;
  const LineFormatRecord& line = *context.line;
  // The separator is painted by the column to its right, so column 1 has none.
  if (line.column < 2 || geometry.separator_width <= 0) return;
  const bool table_line = (line.cell_flags & kCellLine) != 0;
  if (table_line && !(line.cell_flags & kCellReachesLeft)) return;
  const int32_t gap = geometry.column_left - geometry.band_left;
  // Capped at the gap between the columns before snapping: a 60 wide separator in a gap of 40 is
  // treated as 40, so it does not run into the text.
  const int32_t width = SnapToStep(std::min<int32_t>(geometry.separator_width, gap), context.step_x);
  const bool grey = context.Grey() && context.target == kDrawScreen;
  const COLORREF colour = grey ? GetSysColor(COLOR_GRAYTEXT) : geometry.separator_color;
  Draw_SolidBox(context.out, context.device, geometry.band_left, extent.top, width, extent.bottom - extent.top,
                false, colour, context.target);
}

}  // namespace

void PaintFrameBars(const LinePaintContext& context) {
  // Both painters rely on horizontal positions, so nothing is drawn until those are filled in.
  if (!context.geometry || !(context.geometry->filled & kGeometryHorizontal)) return;
  const BarExtent extent = ExtentOf(context);
  if (extent.bottom <= extent.top) return;
  PageFrameBars(context, extent);
  ColumnSeparator(context, extent);
}

}  // namespace qd
