/*
 * Finds where a cell, row or table starts or stops among laid-out lines, using one backward and
 * one forward loop that take the start bit to look for as a parameter. Lines count from 1 but the
 * array from 0, hence the line - 1 in each access.
 */
#include "tables/table_line_walkers.h"

#include "layout/line_entry.h"

namespace qd {
namespace {

bool InTableWithout(const LineEntry& line, uint32_t bit) {
  return (line.cell_flags & kLineInTable) != 0 && (line.cell_flags & bit) == 0;
}

int32_t Back(const LineEntry* lines, int32_t line, uint32_t bit) {
  while (line > 1 && InTableWithout(lines[line - 1], bit)) --line;
  return line;
}

// The first line after the run that starts at the line: its own start bit does not end it.
int32_t Forward(const LineEntry* lines, int32_t line, int32_t count, uint32_t bit) {
  ++line;
  while (line <= count && InTableWithout(lines[line - 1], bit)) ++line;
  return line;
}

}  // namespace

int32_t CellFirstLine(const LineEntry* lines, int32_t line) { return Back(lines, line, kLineCellStart); }
int32_t RowFirstLine(const LineEntry* lines, int32_t line) { return Back(lines, line, kLineRowStart); }
int32_t TableFirstLine(const LineEntry* lines, int32_t line) { return Back(lines, line, kLineTableStart); }
int32_t CellLastLine(const LineEntry* lines, int32_t line, int32_t count) {
  return Forward(lines, line, count, kLineCellStart);
}
int32_t RowLastLine(const LineEntry* lines, int32_t line, int32_t count) {
  return Forward(lines, line, count, kLineRowStart);
}

}  // namespace qd
