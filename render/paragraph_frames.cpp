/*
 * Paints the background and the frame lines of one paragraph, one laid-out line at a time. Both
 * entry points first build the same box for the current line, taking the format from the block's
 * paragraph table and the horizontal extent from the column, and paint nothing when that fails.
 * Shading fills the box and borders are drawn inside its edges, so shading has to come first or it
 * would cover the lines. Adjacent paragraphs that both have a full box are joined into one frame,
 * which is why the neighbours' formats are read too.
 */
#include "render/paragraph_frames.h"

#include <algorithm>

#include "format/paragraph_format.h"
#include "layout/line_entry.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/pixel_step.h"
#include "store/char_run.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kTabLeft = 1;
constexpr uint8_t kTabCentred = 3;
constexpr uint8_t kTabRightMost = 5;

// present stays false at either end of the block and also when the format can't be read, so both
// cases count as having no boxed neighbour.
struct Neighbour {
  bool present = false;
  ParagraphFormat format{};
};

// The paragraph of the line with its neighbours in the block, and the rectangle its shading
// and frame share.
struct ParagraphBox {
  ParagraphFormat format{};
  Neighbour above, below;
  // Physical left and right, already swapped for right-to-left paragraphs.
  int32_t left_inset = 0, right_inset = 0;
  bool first_line = false, last_line = false;
  RECT rect{};
};

bool IsBoxed(const ParagraphFormat& format) { return (format.frame_flags & kFrameBox) == kFrameBox; }
bool NeighbourBoxed(const ParagraphFormat& own, const Neighbour& other) {
  return other.present && IsBoxed(own) && IsBoxed(other.format);
}

// A hanging first line widens the box and an indented one doesn't narrow it: left indent 720 with
// first line -360 gives 360, with +360 it stays 720.
void Insets(const ParagraphFormat& format, int32_t* left, int32_t* right) {
  int32_t l = std::min<int32_t>(format.left_indent, format.left_indent + format.first_line_indent);
  int32_t r = format.right_indent;
  if (format.flags & kParagraphRightToLeft) std::swap(l, r);
  *left = l;
  *right = r;
}

// index counts from 1, as paragraph numbers in lines do, so the 0 before the first paragraph and
// count + 1 after the last give an absent neighbour.
Neighbour ReadNeighbour(const ParagraphEntry* paragraphs, uint16_t count, int index) {
  Neighbour neighbour;
  if (index < 1 || index > count) return neighbour;
  neighbour.present = GetParagraphFormat(static_cast<uint16_t>(paragraphs[index - 1].format_id), &neighbour.format) != 0;
  return neighbour;
}

void ColumnEdges(const LinePaintContext& context, int32_t* left, int32_t* right) {
  if (context.geometry && (context.geometry->filled & kGeometryHorizontal)) {
    *left = context.geometry->column_left;
    *right = context.geometry->column_right;
  } else {
    *left = context.line->box_left;
    *right = context.line->box_right;
  }
}

bool ReadParagraphBox(const LinePaintContext& context, const ParagraphEntry* paragraphs, uint16_t count,
                      ParagraphBox* box) {
  const LineFormatRecord& line = *context.line;
  if (!paragraphs || line.paragraph == 0 || line.paragraph > count) return false;
  const ParagraphEntry& entry = paragraphs[line.paragraph - 1];
  if (!GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &box->format)) return false;
  box->above = ReadNeighbour(paragraphs, count, line.paragraph - 1);
  box->below = ReadNeighbour(paragraphs, count, line.paragraph + 1);
  Insets(box->format, &box->left_inset, &box->right_inset);
  box->first_line = (line.flags & kLineFirstOfParagraph) != 0;
  // The line is the last one once it reaches the paragraph's final position, one before its end.
  box->last_line = line.line_end >= static_cast<int32_t>(EndPosition(entry.end)) - 1;
  int32_t column_left = 0, column_right = 0;
  ColumnEdges(context, &column_left, &column_right);
  int32_t top = context.Y(line.top);
  const bool block_top_counts =
      line.line_index != 1 || (context.instance->behaviour_options & kBehaviourShadeBlockTop) != 0;
  // Space before stays outside the box, except between joined paragraphs, where leaving it out
  // would open a gap in the common frame.
  if (box->first_line && !NeighbourBoxed(box->format, box->above) && block_top_counts) {
    top += box->format.space_before;
  }
  const bool continues = !box->last_line || NeighbourBoxed(box->format, box->below);
  int32_t bottom = context.Y(line.bottom);
  if (box->last_line && !NeighbourBoxed(box->format, box->below)) bottom -= box->format.space_after;
  bottom = SnapToStep(bottom, context.step_y);
  // Where the box goes on below, it reaches one step further so that rounding leaves no gap before
  // the next line's piece.
  if (continues) bottom += context.step_y;
  box->rect = RECT{column_left + box->left_inset, top, column_right - box->right_inset, bottom};
  return true;
}

// Greying applies to the screen only; other targets keep the paragraph's own colour.
COLORREF FrameColour(const LinePaintContext& context, COLORREF colour) {
  if (context.Grey() && context.target == kDrawScreen) return GetSysColor(COLOR_GRAYTEXT);
  return colour == kAutomaticColor ? GetSysColor(COLOR_WINDOWTEXT) : colour;
}

// Draws with the brush selected in the output, so the frame brush must be selected before this is
// called.
void Bar(const LinePaintContext& context, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width > 0 && height > 0) (void)Draw_PatRect(context.out, context.device, x, y, width, height, context.target);
}

// A top or bottom line at y; against a boxed neighbour only where this box reaches beyond it.
void HorizontalLine(const LinePaintContext& context, const ParagraphBox& box, const RECT& rect, const Neighbour& next,
                    int32_t y, int32_t width, int32_t height) {
  if (!NeighbourBoxed(box.format, next)) {
    Bar(context, rect.left, y, rect.right - rect.left, height);
    return;
  }
  int32_t next_left = 0, next_right = 0;
  Insets(next.format, &next_left, &next_right);
  // The extra width lets the piece run under the neighbour's side line and close the corner. With
  // insets 200 here and 500 there and width 20, it is 320 long; with equal insets just 20 remain,
  // and a neighbour reaching 20 or more further out leaves nothing.
  const int32_t left_part = next_left - box.left_inset + width;
  const int32_t right_part = next_right - box.right_inset + width;
  if (left_part > 0) Bar(context, rect.left, y, left_part, height);
  if (right_part > 0) Bar(context, rect.right - right_part, y, right_part, height);
}

void TabLines(const LinePaintContext& context, const ParagraphBox& box, const RECT& rect, int32_t width) {
  int32_t column_left = 0, column_right = 0;
  ColumnEdges(context, &column_left, &column_right);
  for (const TabStop& tab : box.format.tabs) {
    if (tab.position == kEmptyTabPosition) continue;
    // Tab positions count from the column edge, not from the paragraph's indent. With column left
    // 100, position 1000 and width 30, the line starts at 1070 for type 1, 1085 for type 3 and
    // 1100 for the other positioned types, before snapping.
    int32_t x = tab.type == kTabRightMost ? rect.right - 1 : tab.position + column_left;
    if (tab.type == kTabLeft) x -= width;
    if (tab.type == kTabCentred) x -= width / 2;
    x = SnapToStep(x, context.step_x);
    // Lines that would fall on or outside the box edges are dropped.
    if (x > rect.left && x < rect.right) Bar(context, x, rect.top, width, rect.bottom - rect.top);
  }
}

// Side lines are drawn for every line of the paragraph and join up vertically; the top and bottom
// lines appear just on its first and last line.
void FramePass(const LinePaintContext& context, const ParagraphBox& box, const RECT& rect, int32_t width,
               int32_t height, bool with_tab_lines) {
  const uint16_t bits = box.format.frame_flags;
  if (bits & kFrameLeft) Bar(context, rect.left, rect.top, width, rect.bottom - rect.top);
  if (bits & kFrameRight) Bar(context, rect.right - width, rect.top, width, rect.bottom - rect.top);
  if ((bits & kFrameTop) && box.first_line) HorizontalLine(context, box, rect, box.above, rect.top, width, height);
  if ((bits & kFrameBottom) && box.last_line) {
    HorizontalLine(context, box, rect, box.below, rect.bottom - height, width, height);
  }
  if (with_tab_lines && (bits & kFrameTabLines)) TabLines(context, box, rect, width);
}

}  // namespace

void PaintParagraphShading(const LinePaintContext& context, const ParagraphEntry* paragraphs, uint16_t count) {
  ParagraphBox box;
  if (!ReadParagraphBox(context, paragraphs, count, &box)) return;
  const COLORREF colour = box.format.list_format.background_color;
  if (colour == kNoParagraphBackground) return;
  // Automatic still fills, with the window colour; only the no-background value above leaves the
  // paragraph unpainted.
  const COLORREF fill = colour == kAutomaticColor ? GetSysColor(COLOR_WINDOW) : colour;
  Draw_FillRect(context.out, context.device, fill, box.rect, context.target);
}

void PaintParagraphBorders(const LinePaintContext& context, const ParagraphEntry* paragraphs, uint16_t count) {
  ParagraphBox box;
  if (!ReadParagraphBox(context, paragraphs, count, &box)) return;
  // The thickness is snapped separately for each axis, since the horizontal and vertical steps can
  // differ.
  const int32_t width = SnapToStep(box.format.frame_line_width, context.step_x);
  const int32_t height = SnapToStep(box.format.frame_line_width, context.step_y);
  HBRUSH previous = Draw_SelectBrush(context.out, FrameColour(context, box.format.list_format.frame_line_color),
                                     context.target);
  FramePass(context, box, box.rect, width, height, true);
  if (box.format.frame_flags & kFrameDouble) {
    // Moving in by two thicknesses leaves a gap of one between the lines: at width 15 the outer
    // line covers 0 to 15 and the inner one starts at 30. Tab lines are left out here because the
    // first pass has drawn them.
    const RECT inner = {box.rect.left + 2 * width, box.rect.top + 2 * height, box.rect.right - 2 * width,
                        box.rect.bottom - 2 * height};
    FramePass(context, box, inner, width, height, false);
  }
  Draw_RestoreBrush(context.out, previous, context.target);
}

}  // namespace qd
