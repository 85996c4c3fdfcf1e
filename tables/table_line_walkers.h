// Walkers over a block's laid-out lines by their table bits: from a line to the first line
// of its cell, row or table, and to the first line after its cell or row. Lines are
// 1-based; count is the block's line count.
#pragma once

#include <cstdint>

namespace qd {

struct LineEntry;

constexpr uint32_t kLineInTable = 0x1;
constexpr uint32_t kLineCellStart = 0x10;
constexpr uint32_t kLineRowStart = 0x40;
constexpr uint32_t kLineTableStart = 0x1000;

int32_t CellFirstLine(const LineEntry* lines, int32_t line);
int32_t RowFirstLine(const LineEntry* lines, int32_t line);
int32_t TableFirstLine(const LineEntry* lines, int32_t line);
int32_t CellLastLine(const LineEntry* lines, int32_t line, int32_t count);
int32_t RowLastLine(const LineEntry* lines, int32_t line, int32_t count);

}  // namespace qd
