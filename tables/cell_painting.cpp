#include "tables/cell_painting.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/pixel_step.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_line_bits.h"
#include "tables/row_extent.h"
#include "tables/table_rows.h"
#include "tables/table_store.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourNoGridlines = 0x20;
constexpr int32_t kGridline = 15;
constexpr COLORREF kTransparentCell = 0x50000000;
constexpr COLORREF kWindowColour = 0x40000000;

// A gridline of 15 twips in whole pixels, at least one.
int32_t GridWidth(int32_t step) { return std::max(step, kGridline - kGridline % step); }

bool FormatOf(const CellRecord* cells, int index, CellFormat* format) {
  return index != 0 && GetCellFormat(cells[index - 1].format_id, format);
}

// The cell's own background, or the nearest enclosing one that is not transparent; false
// when there is none to fill.
bool Background(const CellRecord* cells, int index, COLORREF* colour) {
  for (int at = index; at != 0; at = FindParentCell(cells, at)) {
    CellFormat format{};
    if (!FormatOf(cells, at, &format)) return false;
    if (format.background == kTransparentCell) continue;
    if (format.background == kWindowColour) {
      *colour = GetSysColor(COLOR_WINDOW);
      return true;
    }
    if ((format.background & 0xFF000000u) != 0) return false;
    *colour = format.background;
    return true;
  }
  return false;
}

// The bottom (block-relative) of the row's lines that lie on the page and column of the
// line; 0 when none does.
int32_t RowBottomHere(const CTextBlock* block, int32_t line, int page, int column) {
  if (line < 1 || line > block->line_count) return 0;
  const int32_t first = FindRowFirstLine(block, line);
  const int32_t last = std::max(line, FindRowEndLine(block, line));
  int32_t bottom = 0;
  for (int32_t i = first; i <= last; ++i) {
    const LineEntry& entry = block->Line(static_cast<uint32_t>(i));
    if (entry.page != page || entry.column != column) continue;
    bottom = std::max(bottom, entry.top + entry.height);
  }
  return bottom;
}

// Whether the row of the line goes on in a later page column (or page) than the line's.
bool RowGoesOn(const CTextBlock* block, int32_t line, int page, int column) {
  const int32_t last = std::max(line, FindRowEndLine(block, line));
  for (int32_t i = FindRowFirstLine(block, line); i <= last; ++i) {
    const LineEntry& entry = block->Line(static_cast<uint32_t>(i));
    if (entry.page > page || (entry.page == page && entry.column > column)) return true;
  }
  return false;
}

}  // namespace

void PaintCellsOnLine(const LinePaintContext& context) {
  const LineFormatRecord& line = *context.line;
  const CTextBlock* block = context.block;
  if ((line.cell_flags & kCellLine) == 0 || block->cell_count() == 0) return;
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  const int index = FindCellAtPos(line.line_start, cells, count);
  CellFormat format{};
  if (!FormatOf(cells, index, &format)) return;
  const CellRecord& cell = cells[index - 1];
  TableInfo info{};
  const int columns = GetTableRecord(cell.table_handle, &info) ? std::max<int>(info.columns, 1) : 1;
  // The page column the line was broken in (and moved with): where its cell's text starts
  // less the cell's own offset.
  const int32_t origin = line.cell_text_left - (cell.x + format.borders[kLeft] + format.margins[kLeft]);
  const int32_t left = origin + cell.x;
  const int32_t right = left + cell.width;
  const int32_t top = context.Y(line.top);
  int32_t bottom = context.Y(line.bottom);
  uint32_t bits = line.cell_flags;
  const auto line_index = static_cast<int32_t>(line.line_index);
  const bool stored = line_index >= 1 && line_index <= block->line_count;
  // The line may be painted away from its place (a repeated header row, a column band): the
  // row's lines are read where they are stored and moved by as much.
  const int32_t moved =
      stored ? line.top - (BlockTop(context.instance, block) + block->Line(static_cast<uint32_t>(line_index)).top) : 0;
  if (stored && (context.instance->view_mode & kViewPage) != 0) {
    // A piece of a cell on a page or in a column: closed at the top where it starts one, at
    // the bottom where the cell goes on in the next one; a cell that ends here closes as the
    // table's last row when its row goes on.
    if ((line.flags & kLineBeginsColumn) != 0) bits |= kCellBegins | kTableFirstRowOfTable;
    if ((bits & kCellEnds) == 0 && line_index < block->line_count) {
      const LineEntry& next = block->Line(static_cast<uint32_t>(line_index + 1));
      if ((next.cell_flags & kCellBegins) == 0 && FindCellAtPos(next.first_char, cells, count) == index &&
          (next.page != line.page || next.column != line.column)) {
        bits |= kCellEnds | kTableLastRowOfTable;
      }
    } else if ((bits & kCellEnds) != 0 && ((context.instance->layout_request_bits & kRequestRowContinues) != 0 ||
                                           RowGoesOn(block, line_index, line.page, line.column))) {
      bits |= kTableLastRowOfTable;
    }
  }
  if ((bits & kCellEnds) != 0 && FindParentCell(cells, index) == 0 && stored) {
    // The cell's last line carries its background and side lines down to the row's end on
    // its page and column.
    const int32_t row_bottom = RowBottomHere(block, line_index, line.page, line.column);
    if (row_bottom > 0) bottom = std::max(bottom, context.Y(BlockTop(context.instance, block) + row_bottom + moved));
  }
  if (bottom <= top || right <= left) return;
  const int32_t w = std::max(1, context.step_x);
  const int32_t d = std::max(1, context.step_y);
  const bool grid = (context.instance->behaviour_options & kBehaviourNoGridlines) == 0 && context.target == kDrawScreen;
  COLORREF fill = 0;
  if (Background(cells, index, &fill)) {
    Draw_FillRect(context.out, context.device, fill, RECT{left, top, right, bottom}, context.target);
  }
  auto bar = [&](int32_t x, int32_t y, int32_t width, int32_t height, bool gridline, COLORREF colour) {
    if (width <= 0 || height <= 0) return;
    Draw_SolidBox(context.out, context.device, x, y, width, height, gridline, colour, context.target);
  };
  const int previous = PrevCellOfTable(cells, index, 1);
  const int next = NextCellOfTable(cells, index, 1, count);
  const int above = PrevCellOfTable(cells, index, columns);
  const int below = NextCellOfTable(cells, index, columns, count);
  CellFormat other{};
  // Left.
  {
    const int32_t frame = format.borders[kLeft];
    int32_t width = 0;
    bool gridline = false;
    if ((bits & kTableInColumn1) != 0 || previous == 0) {
      if (frame > 0) width = SnapToStep(frame, w);
      else if (grid) width = SnapToStep(kGridline, w), gridline = true;
    } else if (frame > 0) {
      width = SnapToStep(frame, w);
      if (FormatOf(cells, previous, &other) && other.borders[kRight] == frame) width = w * ((width / w + 1) / 2);
    } else if (grid) {
      width = GridWidth(w);
      gridline = true;
    }
    bar(left, top, width, bottom - top, gridline, format.border_colors[kLeft]);
  }
  // Right.
  {
    const int32_t frame = format.borders[kRight];
    int32_t width = 0;
    bool gridline = false;
    if ((bits & kTableReachesLastColumn) != 0 || next == 0) {
      if (frame > 0) width = SnapToStep(frame, w);
      else if (grid) width = SnapToStep(kGridline, w), gridline = true;
    } else if (frame > 0) {
      width = SnapToStep(frame, w);
      if (FormatOf(cells, next, &other) && other.borders[kLeft] == frame) width = w * (width / w / 2);
    }
    bar(right - width, top, width, bottom - top, gridline, format.border_colors[kRight]);
  }
  // Top, on the cell's first line.
  if ((bits & kCellBegins) != 0) {
    const int32_t frame = format.borders[kTop];
    int32_t height = 0;
    bool gridline = false;
    if ((bits & kTableFirstRowOfTable) != 0 || above == 0) {
      if (frame > 0) height = SnapToStep(frame, d);
      else if (grid) height = SnapToStep(kGridline, d), gridline = true;
    } else if (frame > 0) {
      height = SnapToStep(frame, d);
      if (FormatOf(cells, above, &other) && other.borders[kBottom] == frame) height = d * ((height / d + 1) / 2);
    } else if (grid) {
      height = GridWidth(d);
      gridline = true;
    }
    bar(left, top, right - left, height, gridline, format.border_colors[kTop]);
  }
  // Bottom, on the cell's last line.
  if ((bits & kCellEnds) != 0) {
    const int32_t frame = format.borders[kBottom];
    int32_t height = 0;
    bool gridline = false;
    if ((bits & kTableLastRowOfTable) != 0 || below == 0) {
      if (frame > 0) height = SnapToStep(frame, d);
      else if (grid) height = SnapToStep(kGridline, d), gridline = true;
    } else if (frame > 0) {
      height = SnapToStep(frame, d);
      if (FormatOf(cells, below, &other) && other.borders[kTop] == frame) height = d * (height / d / 2);
    }
    bar(left, bottom - height, right - left, height, gridline, format.border_colors[kBottom]);
  }
}

}  // namespace qd
