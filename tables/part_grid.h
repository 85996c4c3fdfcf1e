// The cells of one table part in a block, row by row: the 1-based array index of every cell
// of the grid, nested cells left out. Rebuilt after each change that moves records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qd {

struct CTextBlock;

struct PartGrid {
  int rows = 0;
  int columns = 0;
  std::vector<int> cells;  // rows x columns indexes, row-major
  // The index of row r, column c (both 1-based); 0 outside the grid.
  int At(int r, int c) const {
    if (r < 1 || r > rows || c < 1 || c > columns) return 0;
    return cells[static_cast<size_t>((r - 1) * columns + (c - 1))];
  }
};

// False when the part is not in the block or its cells do not fill its rows and columns.
bool BuildPartGrid(const CTextBlock* block, int16_t handle, PartGrid* grid);

}  // namespace qd
