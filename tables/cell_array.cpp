// Cell records of a block: removal for deletions, release, ordinals and part joins.
#include "tables/cell_array.h"

#include "qdwin/kernel.h"
#include "store/text_block.h"
#include "tables/cell_record.h"
#include "tables/table_store.h"

namespace qd {

void ReleaseCellRecord(CellRecord* cell) {
  (void)ReleaseCellFormat(cell->format_id);
  (void)ReleaseTableRecord(cell->table_handle, false);
  delete[] cell->cell_string;
  delete[] cell->formula;
  delete[] cell->number_format;
  delete[] cell->dependents;
  if (cell->input_cells != nullptr) GlobalFree(cell->input_cells);
  *cell = CellRecord{};
}

bool DeleteCellRecords(CTextBlock* block, int first, int last) {
  if (first < 1 || last < first || last > static_cast<int>(block->cells.size())) return false;
  for (int i = first; i <= last; ++i) ReleaseCellRecord(&block->cells[i - 1]);
  block->cells.Erase(first - 1, last - first + 1);
  return true;
}

int RemoveCellsInRange(CTextBlock* block, int from, int to, uint32_t edit_flags) {
  if ((edit_flags & 0x40) != 0) {
    ++from;
    ++to;
  }
  int removed = 0;
  for (int i = 1; i <= static_cast<int>(block->cells.size());) {
    const CellRecord& cell = block->cells[i - 1];
    const bool placeholder = cell.first == cell.last + 1;
    const bool inside = !placeholder && cell.first - 1 >= from && cell.last - 1 < to;
    if (inside && DeleteCellRecords(block, i, i)) {
      ++removed;
      continue;
    }
    ++i;
  }
  return removed;
}

int CountTableCells(const CellRecord* cells, int count, int16_t table_handle) {
  int found = 0;
  for (int i = 0; i < count; ++i) found += cells[i].table_handle == table_handle ? 1 : 0;
  return found;
}

int FindOutermostCellAt(const CTextBlock* block, int position) {
  for (uint32_t i = 0; i < block->cells.size(); ++i) {
    const CellRecord& cell = block->cells[i];
    if (cell.first <= position && position <= cell.last) return static_cast<int>(i) + 1;
  }
  return 0;
}

int CellOrdinal(const CTextBlock* block, int index) {
  const int16_t handle = block->cells[index - 1].table_handle;
  return CountTableCells(block->cells.data(), index - 1, handle);
}

namespace {

// The index just after the last cell of a handle that starts at `from`, 1-based.
int EndOfHandleRun(const CTextBlock* block, int from, int16_t handle) {
  int last = from;
  for (int i = from; i <= static_cast<int>(block->cells.size()); ++i) {
    if (block->cells[i - 1].table_handle == handle) last = i;
  }
  return last;
}

bool JoinParts(CTextBlock* block, int16_t kept, int16_t joined) {
  TableInfo first{};
  TableInfo second{};
  if (!GetTableRecord(kept, &first) || !GetTableRecord(joined, &second)) return false;
  if (first.columns != second.columns || first.columns == 0) return false;
  first.rows = static_cast<uint16_t>(first.rows + second.rows);
  for (CellRecord& cell : block->cells) {
    if (cell.table_handle == joined) cell.table_handle = kept;
  }
  delete[] second.name;
  (void)ReleaseTableRecord(joined, true);
  (void)SetTableRecord(kept, first);
  return true;
}

}  // namespace

bool MergeTableParts(HWND /*window*/, CTextBlock* block) {
  bool joined_any = false;
  for (int i = 1; i < static_cast<int>(block->cells.size()); ++i) {
    const int16_t kept = block->cells[i - 1].table_handle;
    const int last = EndOfHandleRun(block, i, kept);
    if (last >= static_cast<int>(block->cells.size())) continue;
    const CellRecord& end_cell = block->cells[last - 1];
    const CellRecord& next_cell = block->cells[last];
    if (next_cell.table_handle == kept || next_cell.first != end_cell.last + 1) continue;
    if (JoinParts(block, kept, next_cell.table_handle)) joined_any = true;
  }
  return joined_any;
}

}  // namespace qd
