// The common values of a grid of cells: the six lines and their mixed marks read from the
// cells by position, the preset they show, the room check and writing back by position.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/cell_grid_values.h"

namespace {

using qd::CellFormat;
using qd::CellGridValues;

// Red sits in the low byte of a colour value.
constexpr uint32_t kBlack = 0, kRed = 0xFF;

// A grid as a table holds it: every cell side carries the line at its place.
std::vector<CellFormat> Grid(int rows, int columns, int16_t outer, int16_t vertical, int16_t horizontal,
                             uint32_t colour = kBlack) {
  std::vector<CellFormat> cells(static_cast<size_t>(rows * columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Cells are stored row by row, so row 1, column 2 of a three-column grid is entry 5.
      CellFormat& f = cells[static_cast<size_t>(r * columns + c)];
      // An inner line is stored twice, as the right side of one cell and the left side of the
      // next. Both get the same value, so a fresh grid has no mixed line.
      f.borders[qd::kLeft] = c == 0 ? outer : vertical;
      f.borders[qd::kRight] = c == columns - 1 ? outer : vertical;
      f.borders[qd::kTop] = r == 0 ? outer : horizontal;
      f.borders[qd::kBottom] = r == rows - 1 ? outer : horizontal;
      for (uint32_t& side : f.border_colors) side = colour;
      f.margins[qd::kLeft] = f.margins[qd::kRight] = 36;
      // Each option has one bit for yes and another for no; exactly one of each pair is set here.
      f.row_options = qd::kRowMayBreak | qd::kRowNoHeader;
    }
  }
  return cells;
}

// The extension is the width each cell has to hold its margins and side lines. Only the room
// checks pass a smaller one.
CellGridValues Take(const std::vector<CellFormat>& cells, int rows, int columns, int16_t extension = 2000) {
  CellGridValues v{};
  qd::TakeCellGridValues(cells.data(), static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), extension, &v);
  return v;
}

// The preview's undefined flag is what marks a line as mixed.
bool Mixed(const CellGridValues& v, int line) { return (v.frame.flags & qd::PreviewUndefined(line)) != 0; }

TEST(CellGridValues, PresetsFollowTheOuterAndInnerWidths) {
  // Preset 0 means that no preset fits. A single cell has no inner lines, so four equal lines make
  // a box and not the all preset. In the one-row case 99 reaches no cell, since every top and
  // bottom there is an outer line.
  struct Case {
    const char* name;
    int rows, columns;
    int16_t outer, vertical, horizontal;
    int32_t preset;
  } cases[] = {
      {"one cell, four 1-point lines", 1, 1, 20, 20, 20, qd::kGridPresetBox},
      {"one cell without lines", 1, 1, 0, 0, 0, qd::kGridPresetNone},
      {"inner as wide as outer", 2, 2, 20, 20, 20, qd::kGridPresetAll},
      {"inner half the outer", 2, 2, 20, 10, 10, qd::kGridPresetGrid},
      {"inner widths differ", 2, 2, 20, 10, 20, 0},
      {"outer only", 2, 2, 20, 0, 0, qd::kGridPresetBox},
      {"inner lines without outer ones", 2, 2, 0, 10, 10, 0},
      {"one row: no inner horizontal line", 1, 3, 20, 10, 99, qd::kGridPresetGrid},
  };
  for (const Case& c : cases) {
    const CellGridValues v = Take(Grid(c.rows, c.columns, c.outer, c.vertical, c.horizontal), c.rows, c.columns);
    EXPECT_EQ(v.preset, c.preset) << c.name;
    for (int line = 0; line < qd::kPreviewSides; ++line) EXPECT_FALSE(Mixed(v, line)) << c.name << " line " << line;
  }
}

TEST(CellGridValues, OuterLinesOfEqualWidthAndOtherColoursStillShowTheBox) {
  std::vector<CellFormat> cells = Grid(1, 1, 20, 20, 20);
  // Only the widths decide the preset, so a red top line keeps the box and merely leaves the lines
  // without a common colour.
  cells[0].border_colors[qd::kTop] = kRed;
  const CellGridValues v = Take(cells, 1, 1);
  EXPECT_EQ(v.preset, qd::kGridPresetBox);
  EXPECT_EQ(v.frame.current_colour, 0x80000000u) << "the lines share no colour";
}

TEST(CellGridValues, ADeviationMarksOnlyTheLineAtItsPlace) {
  struct Case {
    int row, column, side;
    int line;
  } cases[] = {
      {0, 1, qd::kTop, qd::kTop},
      {2, 0, qd::kBottom, qd::kBottom},
      {1, 0, qd::kLeft, qd::kLeft},
      {1, 2, qd::kRight, qd::kRight},
      {1, 1, qd::kLeft, qd::kInnerVertical},
      {1, 1, qd::kTop, qd::kInnerHorizontal},
      {0, 0, qd::kBottom, qd::kInnerHorizontal},
  };
  for (const Case& c : cases) {
    std::vector<CellFormat> cells = Grid(3, 3, 20, 10, 10);
    // Changes only the colour and keeps the width: a different colour alone must make the line
    // mixed.
    cells[static_cast<size_t>(c.row * 3 + c.column)].border_colors[c.side] = kRed;
    const CellGridValues v = Take(cells, 3, 3);
    for (int line = 0; line < qd::kPreviewSides; ++line) {
      // Which line a side belongs to depends on its cell's place: the bottom of cell (0, 0) is an
      // inner horizontal line, the bottom of cell (2, 0) the outer one.
      EXPECT_EQ(Mixed(v, line), line == c.line) << "cell " << c.row << "," << c.column << " side " << c.side
                                                << " line " << line;
    }
    EXPECT_EQ(v.preset, 0) << "a mixed line shows no preset";
  }
}

TEST(CellGridValues, ValuesThatDifferBecomeMixedAndRowOptionsIndeterminate) {
  std::vector<CellFormat> cells = Grid(2, 2, 20, 10, 10);
  cells[3].margins[qd::kTop] = 50;
  cells[2].background = kRed;
  cells[1].vertical_alignment = 2;
  cells[3].minimum_height = 400;
  // Differs from the other cells only in the page break pair. Breaking therefore becomes mixed,
  // while the header option still agrees and reads as off.
  cells[2].row_options = qd::kRowKeepTogether | qd::kRowNoHeader;
  const CellGridValues v = Take(cells, 2, 2);
  EXPECT_EQ(v.margins[qd::kTop], qd::kMixedMeasure);
  EXPECT_EQ(v.margins[qd::kLeft], 36);
  EXPECT_EQ(v.background, qd::kMixedBackground);
  EXPECT_EQ(v.alignment, qd::kMixedAlignment);
  EXPECT_EQ(v.height, qd::kMixedMeasure);
  EXPECT_EQ(v.may_break, qd::kOptionMixed);
  EXPECT_EQ(v.header_row, qd::kOptionOff);
}

TEST(CellGridValues, TheGridPresetWritesHalfWidthInnerLinesByPosition) {
  std::vector<CellFormat> cells = Grid(2, 2, 0, 0, 0);
  CellGridValues v = Take(cells, 2, 2);
  v.frame.current_width = 20;
  v.frame.current_colour = kRed;
  // Outer lines take the current width and colour, 20 and red. Inner lines get half the width, 10,
  // and the automatic colour.
  qd::ApplyCellGridPreset(&v.frame, qd::kGridPresetGrid);
  qd::WriteCellGridFrame(v, cells.data());
  const CellFormat& first = cells[0];
  const CellFormat& last = cells[3];
  EXPECT_EQ(first.borders[qd::kLeft], 20);
  EXPECT_EQ(first.borders[qd::kTop], 20);
  // The right side of the first cell is an inner line, the right side of the last cell an outer
  // one, so the same side gets 10 here and 20 there.
  EXPECT_EQ(first.borders[qd::kRight], 10);
  EXPECT_EQ(first.borders[qd::kBottom], 10);
  EXPECT_EQ(first.border_colors[qd::kLeft], kRed);
  EXPECT_EQ(first.border_colors[qd::kRight], qd::kColorAutomatic);
  EXPECT_EQ(last.borders[qd::kLeft], 10);
  EXPECT_EQ(last.borders[qd::kTop], 10);
  EXPECT_EQ(last.borders[qd::kRight], 20);
  EXPECT_EQ(last.borders[qd::kBottom], 20);
  EXPECT_EQ(Take(cells, 2, 2).preset, qd::kGridPresetGrid) << "read back as it was written";
}

TEST(CellGridValues, AMixedLineLeavesEachCellsOwnSide) {
  std::vector<CellFormat> cells = Grid(2, 1, 20, 20, 20);
  // The left line is now 20 in one cell and 60 in the other, which makes it mixed.
  cells[1].borders[qd::kLeft] = 60;
  CellGridValues v = Take(cells, 2, 1);
  ASSERT_TRUE(Mixed(v, qd::kLeft));
  // Changes a line that is not mixed, to show that writing does take place while the left sides
  // stay as they were.
  v.frame.widths[qd::kTop] = 0;
  qd::WriteCellGridFrame(v, cells.data());
  EXPECT_EQ(cells[0].borders[qd::kLeft], 20);
  EXPECT_EQ(cells[1].borders[qd::kLeft], 60);
  EXPECT_EQ(cells[0].borders[qd::kTop], 0);
}

// The result is the index of the first cell that is too narrow, or -1 when all have room.
TEST(CellGridValues, MarginsAndSideLinesMustFitEachCell) {
  struct Case {
    int16_t lines;
    int expected;
  } cases[] = {{150, 0}, {100, -1}};
  for (const Case& c : cases) {
    // With lines of 150 a cell needs 400 + 400 + 150 + 150 = 1100 of its 1000. Lines of 100 need
    // exactly 1000, which still fits.
    std::vector<CellFormat> cells = Grid(1, 2, c.lines, c.lines, c.lines);
    CellGridValues v = Take(cells, 1, 2, 1000);
    v.margins[qd::kLeft] = 400;
    v.margins[qd::kRight] = 400;
    EXPECT_EQ(qd::FirstCellWithoutRoom(v, cells.data()), c.expected) << c.lines;
  }
  // A mixed margin counts each cell's own.
  std::vector<CellFormat> cells = Grid(1, 2, 0, 0, 0);
  // The second cell needs 990 + 36 = 1026 and fails, while the first needs only 36 + 36 = 72.
  cells[1].margins[qd::kLeft] = 990;
  CellGridValues v = Take(cells, 1, 2, 1000);
  EXPECT_EQ(v.margins[qd::kLeft], qd::kMixedMeasure);
  EXPECT_EQ(qd::FirstCellWithoutRoom(v, cells.data()), 1);
}

TEST(CellGridValues, SizesLeaveWhatIsMixed) {
  std::vector<CellFormat> cells = Grid(2, 1, 0, 0, 0);
  cells[0].minimum_height = 300;
  cells[1].minimum_height = 500;
  // Differs from the first cell in both options, so both are read as mixed until the test sets the
  // header option.
  cells[1].row_options = qd::kRowKeepTogether | qd::kRowHeader;
  CellGridValues v = Take(cells, 2, 1);
  ASSERT_EQ(v.may_break, qd::kOptionMixed);
  // Settles the header option for both cells but leaves breaking mixed. The second cell must lose
  // its header bit and keep its keep-together bit.
  v.header_row = qd::kOptionOff;
  v.alignment = 1;
  qd::WriteCellGridSizes(v, cells.data());
  // The differing heights were read as mixed, so each cell keeps its own.
  EXPECT_EQ(cells[0].minimum_height, 300);
  EXPECT_EQ(cells[1].minimum_height, 500);
  EXPECT_EQ(cells[0].row_options, qd::kRowMayBreak | qd::kRowNoHeader);
  EXPECT_EQ(cells[1].row_options, qd::kRowKeepTogether | qd::kRowNoHeader);
  EXPECT_EQ(cells[1].vertical_alignment, 1);
}

}  // namespace
