#include "tables/cell_painting.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "qdwin/user.h"
#include "render/draw_clipping.h"
#include "render/draw_fills.h"
#include "render/pixel_step.h"
#include "store/block_tops.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_layout.h"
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
constexpr uint32_t kSideLeft = 1;
constexpr uint32_t kSideRight = 2;
constexpr uint32_t kSideTop = 4;
constexpr uint32_t kSideBottom = 8;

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

// The first and last cell of the cell's row in its own table.
bool RowCells(const CellRecord* cells, int count, int index, int* first, int* last) {
  TableInfo info{};
  int column = 0;
  int row = 0;
  if (!GetCellRowColumn(cells, index, &info, &column, &row) || info.columns == 0) return false;
  *first = column > 1 ? PrevCellOfTable(cells, index, column - 1) : index;
  if (*first == 0) return false;
  *last = info.columns > 1 ? NextCellOfTable(cells, *first, info.columns - 1, count) : *first;
  return *last != 0;
}

// Whether the cell's row is the last thing in its enclosing cell (the nested table ends it).
bool RowEndsParent(const CellRecord* cells, int count, int index, int parent) {
  int first = 0;
  int last = 0;
  return parent != 0 && RowCells(cells, count, index, &first, &last) && cells[last - 1].last == cells[parent - 1].last;
}

int32_t FrameBelow(const CellRecord* cells, int index) {
  CellFormat format{};
  return FormatOf(cells, index, &format) ? format.borders[kBottom] + format.margins[kBottom] : 0;
}

// Where the painting of one line stands: the line, its block, its stored place, and the
// horizontal extent it may paint in.
struct CellPaint {
  const LinePaintContext& context;
  const CellRecord* cells;
  int count;
  int32_t line_index;
  int32_t moved;  // how far the line is painted from its stored place
  int32_t origin;
  int32_t clip_left, clip_right;
  int32_t w, d;
  bool grid;
};

// The block-relative bottom of the lines of the cell's row (in its own table) on the line's
// page and column; 0 when none lies there.
int32_t NestedRowBottomHere(const CellPaint& p, int index) {
  const CTextBlock* block = p.context.block;
  int first = 0;
  int last = 0;
  if (!RowCells(p.cells, p.count, index, &first, &last)) return 0;
  const int32_t from = LineHolding(block, p.cells[first - 1].first - 1, block->line_count);
  const int32_t to = LineHolding(block, p.cells[last - 1].last - 1, block->line_count);
  int32_t bottom = 0;
  for (int32_t i = std::max<int32_t>(from, 1); i <= to; ++i) {
    const LineEntry& entry = block->Line(static_cast<uint32_t>(i));
    if (entry.page != p.context.line->page || entry.column != p.context.line->column) continue;
    bottom = std::max(bottom, entry.top + entry.height);
  }
  return bottom;
}

// The target y down to which a cell paints on its last line: its row's end on the page and
// column; for a row that ends its enclosing cell, that cell's end less its frame and margin
// below. 0 when unknown.
int32_t CellBottom(const CellPaint& p, int index) {
  const CTextBlock* block = p.context.block;
  const int parent = FindParentCell(p.cells, index);
  int32_t row_bottom = 0;
  if (parent == 0) {
    row_bottom = RowBottomHere(block, p.line_index, p.context.line->page, p.context.line->column);
  } else if (RowEndsParent(p.cells, p.count, index, parent)) {
    const int32_t outer = CellBottom(p, parent);
    return outer != 0 ? outer - FrameBelow(p.cells, parent) : 0;
  } else {
    row_bottom = NestedRowBottomHere(p, index);
  }
  if (row_bottom <= 0) return 0;
  return p.context.Y(BlockTop(p.context.instance, block) + row_bottom + p.moved);
}

// The distance from the cell's top down to where the line's first cell begins, on a line
// that starts a nested cell in row 1: the frames and margins above of the enclosing cells
// whose first row it opens (as layout added them to the line).
int32_t OffsetAbove(const CTextBlock* block, const CellRecord* cells, int index) {
  int32_t extension[4];
  (void)GetNestedEdgeExtension(block, cells, index, 4, extension);
  return extension[2];
}

// One cell's background and frame lines on one line (sides: 1 left, 2 right, 4 top, 8
// bottom); with exclude its rectangle leaves the clip, so enclosing cells painted next keep
// off it.
void PaintCellFrame(const CellPaint& p, int index, uint32_t bits, int32_t top, int32_t bottom, uint32_t sides,
                    bool exclude) {
  const LinePaintContext& context = p.context;
  const CellRecord* cells = p.cells;
  CellFormat format{};
  if (!FormatOf(cells, index, &format)) {
    if (exclude) (void)Draw_ExcludeClipRect(context.out, context.device, 0, 0, 0, 0, context.target);
    return;
  }
  const CellRecord& cell = cells[index - 1];
  TableInfo info{};
  const int columns = GetTableRecord(cell.table_handle, &info) ? std::max<int>(info.columns, 1) : 1;
  const int32_t cell_left = p.origin + cell.x;
  const int32_t cell_right = cell_left + cell.width;
  const int32_t left = std::max(cell_left, p.clip_left);
  const int32_t right = std::min(cell_right, p.clip_right);
  if (bottom <= top || right <= left) {
    if (exclude) (void)Draw_ExcludeClipRect(context.out, context.device, 0, 0, 0, 0, context.target);
    return;
  }
  const int32_t w = p.w;
  const int32_t d = p.d;
  const bool grid = p.grid;
  COLORREF fill = 0;
  if (Background(cells, index, &fill)) {
    Draw_FillRect(context.out, context.device, fill, RECT{left, top, right, bottom}, context.target);
  }
  auto bar = [&](int32_t x, int32_t y, int32_t width, int32_t height, bool gridline, COLORREF colour) {
    if (width <= 0 || height <= 0) return;
    Draw_SolidBox(context.out, context.device, x, y, width, height, gridline, colour, context.target);
  };
  const int previous = PrevCellOfTable(cells, index, 1);
  const int next = NextCellOfTable(cells, index, 1, p.count);
  const int above = PrevCellOfTable(cells, index, columns);
  const int below = NextCellOfTable(cells, index, columns, p.count);
  CellFormat other{};
  // Left, where the cell's own left edge lies in the painted extent.
  if ((sides & kSideLeft) != 0 && cell_left >= p.clip_left) {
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
  if ((sides & kSideRight) != 0 && cell_right <= p.clip_right) {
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
  if ((sides & kSideTop) != 0 && (bits & kCellBegins) != 0) {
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
  if ((sides & kSideBottom) != 0 && (bits & kCellEnds) != 0) {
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
  if (exclude) (void)Draw_ExcludeClipRect(context.out, context.device, left, top, right, bottom, context.target);
}

// The edge bits of an enclosing cell from its own place in its table, on the edges the
// cell nested in it shares with it.
uint32_t EnclosingBits(const CTextBlock* block, const CellRecord* cells, int parent, int inner, uint32_t carried) {
  const uint32_t edges = GetNestedEdgeFlags(block, cells, parent, inner);
  uint32_t bits = kCellLine;
  if ((edges & 0x1) != 0) bits |= kTableInColumn1;
  if ((edges & 0x2) != 0) bits |= kTableReachesLastColumn;
  if ((edges & 0x8) != 0) bits |= kTableFirstRowOfTable;
  if ((edges & 0x4) != 0) bits |= kTableLastRowOfTable;
  if ((carried & kSideTop) != 0) bits |= kCellBegins;
  if ((carried & kSideBottom) != 0) bits |= kCellEnds;
  return bits;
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
  const int depth = GetCellNestingDepth(index, cells);
  const auto line_index = static_cast<int32_t>(line.line_index);
  const bool stored = line_index >= 1 && line_index <= block->line_count;
  // The page column the line was broken in (and moved with): where its cell's text starts
  // less the cell's own offset. The line may be painted away from its place (a repeated
  // header row, a column band): the row's lines are read where they are stored and moved by
  // as much.
  const CellPaint p{context,
                    cells,
                    count,
                    line_index,
                    stored ? line.top - (BlockTop(context.instance, block) + block->Line(static_cast<uint32_t>(line_index)).top) : 0,
                    line.cell_text_left - (cell.x + format.borders[kLeft] + format.margins[kLeft]),
                    line.box_left,
                    line.box_right,
                    std::max(1, context.step_x),
                    std::max(1, context.step_y),
                    (context.instance->behaviour_options & kBehaviourNoGridlines) == 0 && context.target == kDrawScreen};
  uint32_t bits = line.cell_flags;
  bool closes_piece = false;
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
        closes_piece = true;
      }
    } else if ((bits & kCellEnds) != 0 && ((context.instance->layout_request_bits & kRequestRowContinues) != 0 ||
                                           RowGoesOn(block, line_index, line.page, line.column))) {
      bits |= kTableLastRowOfTable;
      closes_piece = true;
    }
  }
  const uint32_t requested = kSideLeft | kSideRight | kSideTop | kSideBottom;
  // The line's top is the top of the outermost cell whose first row it opens; each nested
  // cell begins lower by the frames and margins above of the cells around it.
  const bool opens = (line.cell_flags & kCellBegins) != 0 && depth >= 2;
  const int32_t line_top = context.Y(line.top);
  int32_t top = line_top + (opens ? OffsetAbove(block, cells, index) : 0);
  int32_t bottom = context.Y(line.bottom);
  if ((bits & kCellEnds) != 0 && stored) {
    // The cell's last line carries its background and side lines down to its row's end.
    const int32_t end = CellBottom(p, index);
    if (end > 0) bottom = std::max(bottom, end);
  }
  const int saved = depth >= 2 ? Draw_SaveClip(context.out, context.target) : 0;
  PaintCellFrame(p, index, bits, top, bottom, requested, depth >= 2);
  // Outward: an enclosing cell is painted on the sides the cells inside it share with it.
  uint32_t sides = requested;
  if ((bits & kTableInColumn1) == 0) sides &= ~kSideLeft;
  if ((bits & kTableReachesLastColumn) == 0) sides &= ~kSideRight;
  if ((bits & (kTableFirstRowOfTable | kCellBegins)) != (kTableFirstRowOfTable | kCellBegins)) sides &= ~kSideTop;
  if ((bits & (kTableLastRowOfTable | kCellEnds)) != (kTableLastRowOfTable | kCellEnds)) sides &= ~kSideBottom;
  // In page view a piece that starts a column or closes before the next one closes its
  // enclosing cells there too.
  const bool column_top = (context.instance->view_mode & kViewPage) != 0 && (line.flags & kLineBeginsColumn) != 0;
  int inner = index;
  for (int parent = FindParentCell(cells, inner); parent != 0 && sides != 0; parent = FindParentCell(cells, inner)) {
    const uint32_t edges = GetNestedEdgeFlags(block, cells, parent, inner);
    if ((edges & 0x10) == 0) sides &= ~kSideLeft;
    if ((edges & 0x20) == 0) sides &= ~kSideRight;
    if ((edges & 0x40) == 0 && !column_top) sides &= ~kSideTop;
    if (!closes_piece && !RowEndsParent(cells, count, inner, parent)) sides &= ~kSideBottom;
    if (sides == 0) break;
    uint32_t outer_bits = EnclosingBits(block, cells, parent, inner, sides);
    if ((context.instance->view_mode & kViewPage) != 0) {
      if ((line.flags & kLineBeginsPage) != 0) outer_bits |= kTableFirstRowOfTable;
      if (closes_piece) outer_bits |= kTableLastRowOfTable;
    }
    if ((sides & kSideTop) != 0) top = line_top + (opens ? OffsetAbove(block, cells, parent) : 0);
    if ((sides & kSideBottom) != 0 && stored) {
      const int32_t end = CellBottom(p, parent);
      if (end > 0) bottom = end;
    }
    PaintCellFrame(p, parent, outer_bits, top, bottom, sides, true);
    inner = parent;
  }
  if (depth >= 2) Draw_RestoreClip(context.out, saved, context.target);
}

}  // namespace qd
