/*
 * Reduces a grid of cell formats to one set of shared values, where anything that differs between
 * cells becomes a mixed mark, and writes an edited set back without touching what is still mixed.
 * Reading compares every cell with the first and then derives the frame preset from the result;
 * choosing a preset works the other way and rewrites the frame's lines. The width check and the
 * frame writing find a cell side's line by the same rule as the reading, so the three must stay in
 * step. Cells are indexed as row times columns plus column, and the array must hold that many
 * formats.
 */
#include "dialogs/cell_grid_values.h"

#include <cstddef>
#include <initializer_list>

namespace qd {
namespace {

constexpr COLORREF kAutomatic = kColorAutomatic;
constexpr uint32_t kMixedColour = 0x80000000;

// Two lines are equal only if both width and colour are, so a difference in colour alone makes a
// line mixed.
struct Line {
  int16_t width;
  uint32_t colour;
  bool operator==(const Line&) const = default;
};

Line SideOf(const CellFormat& cell, int side) { return Line{cell.borders[side], cell.border_colors[side]}; }

void SetLine(BorderPreviewState* frame, int line, Line value) {
  frame->widths[line] = value.width;
  frame->colours[line] = value.colour;
}

Line LineOf(const BorderPreviewState& frame, int line) { return Line{frame.widths[line], frame.colours[line]}; }

// Sets the mark but leaves the stored line as first taken, so later cells are still compared with
// that first line and a mark once set stays.
void MarkIfDiffers(BorderPreviewState* frame, int line, Line seen) {
  if (!(seen == LineOf(*frame, line))) frame->flags |= PreviewUndefined(line);
}

// Looks at the "on" bit only; a row with neither bit of a pair set reads as off.
uint32_t OptionOf(uint8_t row_options, uint8_t on) { return (row_options & on) != 0 ? kOptionOn : kOptionOff; }

bool Mixed(const BorderPreviewState& frame, int line) { return (frame.flags & PreviewUndefined(line)) != 0; }

// The line a cell side gets at its place in the grid.
int LineForSide(int side, int row, int column, int rows, int columns) {
  switch (side) {
    case kLeft: return column == 0 ? kLeft : kInnerVertical;
    case kRight: return column == columns - 1 ? kRight : kInnerVertical;
    case kTop: return row == 0 ? kTop : kInnerHorizontal;
    default: return row == rows - 1 ? kBottom : kInnerHorizontal;
  }
}

}  // namespace

void TakeCellGridValues(const CellFormat* cells, uint16_t rows, uint16_t columns, int16_t extension,
                        CellGridValues* values) {
  CellGridValues& v = *values;
  v = CellGridValues{};
  v.rows = rows;
  v.columns = columns;
  v.extension = extension;
  // An empty grid keeps the zeroed values and preset 0, and `cells` is not read.
  if (rows == 0 || columns == 0) return;
  const int n_rows = rows, n_columns = columns;
  auto at = [&](int row, int column) -> const CellFormat& {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(n_columns) + static_cast<size_t>(column)];
  };
  const CellFormat& first = cells[0];
  BorderPreviewState& f = v.frame;
  // The outer right and bottom lines are those of the last column's and the last row's
  // first cells: the first cell's own right and bottom sides are inner lines in a grid.
  SetLine(&f, kLeft, SideOf(first, kLeft));
  SetLine(&f, kTop, SideOf(first, kTop));
  SetLine(&f, kRight, SideOf(at(0, n_columns - 1), kRight));
  SetLine(&f, kBottom, SideOf(at(n_rows - 1, 0), kBottom));
  // In a grid of one column or one row these hold an outer side; the presence flags set after the
  // loop tell whether the inner lines exist.
  SetLine(&f, kInnerVertical, SideOf(first, kRight));
  SetLine(&f, kInnerHorizontal, SideOf(first, kBottom));
  for (int i = 0; i < 4; ++i) v.margins[i] = first.margins[i];
  v.background = first.background;
  v.alignment = first.vertical_alignment;
  v.height = first.minimum_height;
  v.may_break = OptionOf(first.row_options, kRowMayBreak);
  v.header_row = OptionOf(first.row_options, kRowHeader);
  // Once an item holds its mixed mark, a cell that differs from the mark merely sets it again, so
  // no later cell can undo it.
  for (int row = 0; row < n_rows; ++row) {
    for (int column = 0; column < n_columns; ++column) {
      const CellFormat& c = at(row, column);
      for (int side = 0; side < 4; ++side) {
        MarkIfDiffers(&f, LineForSide(side, row, column, n_rows, n_columns), SideOf(c, side));
      }
      for (int i = 0; i < 4; ++i) {
        if (c.margins[i] != v.margins[i]) v.margins[i] = kMixedMeasure;
      }
      if (c.background != v.background) v.background = kMixedBackground;
      if (c.vertical_alignment != v.alignment) v.alignment = kMixedAlignment;
      if (c.minimum_height != v.height) v.height = kMixedMeasure;
      if (OptionOf(c.row_options, kRowMayBreak) != v.may_break) v.may_break = kOptionMixed;
      if (OptionOf(c.row_options, kRowHeader) != v.header_row) v.header_row = kOptionMixed;
    }
  }
  if (n_rows > 1) f.flags |= kPreviewInnerHorizontal;
  if (n_columns > 1) f.flags |= kPreviewInnerVertical;
  // The current colour is the one shared by all lines, the inner ones included, or else the mixed
  // colour.
  f.current_colour = f.colours[0];
  for (int line = 1; line < kPreviewSides; ++line) {
    if (f.colours[line] != f.current_colour) f.current_colour = kMixedColour;
  }
  f.background = v.background;
  // This comes last because the preset depends on the mixed marks and on the inner line flags.
  v.preset = CellGridPresetOf(f);
}

// Judges by widths: colours matter only through the mixed marks. A mixed outer line, unequal outer
// widths or unequal inner widths fit no preset.
int32_t CellGridPresetOf(const BorderPreviewState& frame) {
  for (int side = 0; side < 4; ++side) {
    if (Mixed(frame, side)) return 0;
  }
  const int16_t* w = frame.widths;
  if (w[0] != w[1] || w[1] != w[2] || w[2] != w[3]) return 0;
  int32_t preset = w[0] > 0 ? kGridPresetBox : kGridPresetNone;
  const bool vertical = (frame.flags & kPreviewInnerVertical) != 0;
  const bool horizontal = (frame.flags & kPreviewInnerHorizontal) != 0;
  if (vertical && horizontal && w[kInnerVertical] != w[kInnerHorizontal]) return 0;
  for (int line : {kInnerVertical, kInnerHorizontal}) {
    if (!(line == kInnerVertical ? vertical : horizontal)) continue;
    if (Mixed(frame, line)) return 0;
    if (w[line] <= 0) continue;
    // Inner lines without an outer box match no preset.
    if (preset == kGridPresetNone) return 0;
    // With outer lines of 20, inner lines of 20 give the "all" preset; inner lines of 10, or any
    // other positive width, give "grid". Inner lines of width 0 leave the box or none found above.
    preset = w[line] == w[0] ? kGridPresetAll : kGridPresetGrid;
  }
  return preset;
}

void ApplyCellGridPreset(BorderPreviewState* frame, int32_t preset) {
  BorderPreviewState& f = *frame;
  for (int line = 0; line < kPreviewSides; ++line) f.flags &= ~(PreviewUndefined(line) | PreviewSelected(line));
  for (int line = 0; line < kPreviewSides; ++line) {
    const bool on = (preset == kGridPresetBox || preset == kGridPresetGrid) ? line < 4 : preset == kGridPresetAll;
    if (on) f.flags |= PreviewSelected(line);
    f.widths[line] = on ? f.current_width : int16_t{0};
    f.colours[line] = on ? f.current_colour : kAutomatic;
  }
  if (preset == kGridPresetGrid) {
    // These lines get a width without being marked as selected. The half is a whole division, so a
    // current width of 15 gives 7.
    for (int line : {kInnerVertical, kInnerHorizontal}) {
      f.widths[line] = static_cast<int16_t>(f.current_width / 2);
      f.colours[line] = kAutomatic;
    }
  }
}

// Adds left and right margins and lines for each cell as they would be after writing, so it can be
// asked before the cells are changed.
int FirstCellWithoutRoom(const CellGridValues& values, const CellFormat* cells) {
  const int rows = values.rows, columns = values.columns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int index = row * columns + column;
      const CellFormat& c = cells[index];
      int32_t sum = 0;
      for (int side : {kLeft, kRight}) {
        sum += values.margins[side] != kMixedMeasure ? values.margins[side] : c.margins[side];
        const int line = LineForSide(side, row, column, rows, columns);
        // An inner line counts in full for both cells beside it. Margins of 100 and lines of 15 on
        // each side need 230; an extension of exactly 230 still fits.
        sum += Mixed(values.frame, line) ? c.borders[side] : values.frame.widths[line];
      }
      if (sum > values.extension) return index;
    }
  }
  return -1;
}

void WriteCellGridFrame(const CellGridValues& values, CellFormat* cells) {
  const int rows = values.rows, columns = values.columns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      CellFormat& c = cells[row * columns + column];
      for (int i = 0; i < 4; ++i) {
        if (values.margins[i] != kMixedMeasure) c.margins[i] = values.margins[i];
      }
      if (values.background != kMixedBackground) c.background = values.background;
      if (values.alignment != kMixedAlignment) c.vertical_alignment = values.alignment;
      // Both cells beside an inner line receive the same width and colour, which is what lets a
      // later reading find the line unmixed.
      for (int side = 0; side < 4; ++side) {
        const int line = LineForSide(side, row, column, rows, columns);
        if (Mixed(values.frame, line)) continue;
        c.borders[side] = values.frame.widths[line];
        c.border_colors[side] = values.frame.colours[line];
      }
    }
  }
}

void WriteCellGridSizes(const CellGridValues& values, CellFormat* cells) {
  const int n = values.rows * values.columns;
  for (int i = 0; i < n; ++i) {
    CellFormat& c = cells[i];
    if (values.height != kMixedMeasure) c.minimum_height = values.height;
    if (values.alignment != kMixedAlignment) c.vertical_alignment = values.alignment;
    if (values.may_break != kOptionMixed) {
      // The two bits are opposites, so both are cleared before one is set; a row never ends up
      // with both or, once written, with neither. The header bits below follow the same rule.
      c.row_options = static_cast<uint8_t>((c.row_options & ~(kRowMayBreak | kRowKeepTogether)) |
                                           (values.may_break == kOptionOn ? kRowMayBreak : kRowKeepTogether));
    }
    if (values.header_row != kOptionMixed) {
      c.row_options = static_cast<uint8_t>((c.row_options & ~(kRowHeader | kRowNoHeader)) |
                                           (values.header_row == kOptionOn ? kRowHeader : kRowNoHeader));
    }
  }
}

}  // namespace qd
