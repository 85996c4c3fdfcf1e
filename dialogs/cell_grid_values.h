// The common values of a grid of cells as the table properties dialog edits them: the six
// frame lines (outer left, top, right, bottom, inner vertical, inner horizontal) with their
// mixed marks, and the margins, background, alignment, height and row options that every
// cell shares; read from the cell formats in row order and written back by cell position.
#pragma once

#include <cstdint>

#include "dialogs/border_preview.h"
#include "tables/cell_format.h"

namespace qd {

inline constexpr int kInnerVertical = 4;
inline constexpr int kInnerHorizontal = 5;
inline constexpr int16_t kMixedMeasure = -1;
inline constexpr uint8_t kMixedAlignment = 255;
inline constexpr uint32_t kMixedBackground = 0x80000000;

// Check-box states of the row options.
inline constexpr uint32_t kOptionOff = 0, kOptionOn = 1, kOptionMixed = 2;

// The table frame presets, by their button ids.
inline constexpr int kGridPresetNone = 203;
inline constexpr int kGridPresetBox = 204;
inline constexpr int kGridPresetAll = 205;
inline constexpr int kGridPresetGrid = 206;

struct CellGridValues {
  BorderPreviewState frame;  // PreviewUndefined marks a mixed line
  uint32_t background;       // kMixedBackground mixed
  int16_t margins[4];        // left, top, right, bottom; kMixedMeasure mixed
  uint8_t alignment;         // kMixedAlignment mixed
  int16_t height;            // kMixedMeasure mixed
  uint32_t may_break;        // kOptionOff, kOptionOn or kOptionMixed
  uint32_t header_row;
  uint16_t rows;
  uint16_t columns;
  int16_t extension;  // the horizontal extension a cell has, twips
  int32_t preset;     // a preset id or 0
};

// The values of rows x columns formats in row order.
void TakeCellGridValues(const CellFormat* cells, uint16_t rows, uint16_t columns, int16_t extension,
                        CellGridValues* values);
// The preset the frame shows, 0 for none.
int32_t CellGridPresetOf(const BorderPreviewState& frame);
// A preset chosen: its lines selected and given the current width and colour, the others
// cleared; the grid's inner lines take half the width.
void ApplyCellGridPreset(BorderPreviewState* frame, int32_t preset);
// The first cell whose margins and side lines with the values would not fit its extension,
// -1 when all fit. Margins of kMixedMeasure and mixed lines count as each cell's own.
int FirstCellWithoutRoom(const CellGridValues& values, const CellFormat* cells);
// The margins, background, alignment and lines that are not mixed, to every cell.
void WriteCellGridFrame(const CellGridValues& values, CellFormat* cells);
// The height, alignment and row options that are not mixed, to every cell.
void WriteCellGridSizes(const CellGridValues& values, CellFormat* cells);

}  // namespace qd
