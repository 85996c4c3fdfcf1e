/*
 * Ties formula cells to the cells they read, in both directions: an input list on the reader, a
 * zero-ended array of dependents on the cell read. A rebuild goes over the same positions twice,
 * first clearing links and then linking, because clearing during the second pass would wipe
 * dependents that earlier formulas had just added. Cells are known by a whole-table number,
 * counted row by row from 1, since a table can run through several blocks. When rows or columns
 * changed, a formula's references are moved before its input list is fetched, so the list fits the
 * new text.
 */
#include "tables/formula_links.h"

#include <algorithm>
#include <new>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_records.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/cell_record.h"
#include "tables/formula_bridge.h"
#include "tables/recalc_queue.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr int kDependentStep = 8;

// Copies into new[] storage to match the delete[] used on cell->formula; a BSTR stored there
// directly would be released by the wrong function. Null when memory runs out.
WCHAR* CopyWide(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::copy(text, text + n + 1, copy);
  return copy;
}

bool FormulasOn(const CEditorInstance* instance) {
  return (instance->behaviour_options2 & kSecondFormulasOn) != 0;
}

// The document positions low..high of the range, widened to the whole tables at both ends;
// the whole document without a range.
void RangePositions(CEditorInstance* instance, const SelectionRange* range, int32_t* low, int32_t* high) {
  if (range == nullptr) {
    *low = 0;
    *high = INT32_MAX;
    return;
  }
  *low = PositionInDocument(instance, range->block_a, range->offset_a);
  *high = PositionInDocument(instance, range->block_b, range->offset_b);
  // The range may run backwards, with its a end behind its b end.
  if (*low > *high) std::swap(*low, *high);
  // The high end is widened as an empty range of its own, saved before the first call can change
  // *high. The min and max below join both results, so a table at either end comes in whole.
  int32_t end_low = *high;
  int32_t end_high = *high;
  WidenToTable(instance, low, high);
  WidenToTable(instance, &end_low, &end_high);
  *low = std::min(*low, end_low);
  *high = std::max(*high, end_high);
}

// Calls f(block, index) for each cell whose first character lies in low..high.
template <typename F>
void ForEachCellIn(CEditorInstance* instance, int32_t low, int32_t high, F f) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    const int32_t start = GetBlockStartPos(instance, block);
    if (start > high) break;
    for (int i = 1; i <= block->cell_count(); ++i) {
      // first is 1-based within its block: in a block starting at 100, a cell with first 5 begins
      // at 104.
      const int32_t at = start + block->cells[static_cast<uint32_t>(i - 1)].first - 1;
      if (at >= low && at <= high) f(block, i);
    }
  }
}

// The two lists come from different allocators: dependents from new[] in AddDependent, input_cells
// from the module as global memory. The formula text stays, so a later rebuild can link the cell
// again.
void ClearLinks(CellRecord* cell) {
  delete[] cell->dependents;
  cell->dependents = nullptr;
  if (cell->input_cells != nullptr) GlobalFree(cell->input_cells);
  cell->input_cells = nullptr;
  cell->formula_status = 0;
  cell->formula_flags = 0;
}

// Moves the formula's references over the rows or columns the change inserted or deleted.
void UpdateFormulaReferences(CEditorInstance* instance, CellRecord* cell, int32_t e, int32_t c, int32_t r,
                             const TableReferenceChange& change) {
  // The numbers given to the module count cells in the larger table: the present one after an
  // insertion, the former one after a deletion. e, c and r describe the table as it stands now, so
  // the deletion branches convert back.
  int32_t first = 0;
  int32_t last = 0;
  int32_t number = e;
  int32_t columns = c;
  int32_t inserted = 1;
  // One kind of change is applied, the first nonzero one in this order; with all four counts zero
  // the formula stays as it is.
  if (change.rows_inserted != 0) {
    // Whole rows are an unbroken run of numbers: with 4 columns, two rows inserted at row 3 are
    // cells 9 to 16.
    first = (change.first_row - 1) * c + 1;
    last = (change.first_row + change.rows_inserted - 1) * c;
  } else if (change.columns_inserted != 0) {
    // Inserted columns are given by their top left and bottom right cells. With 5 columns and 3
    // rows now, two columns inserted at column 2 give 2 and 13.
    first = change.first_column;
    last = (r - 1) * c + change.first_column + change.columns_inserted - 1;
  } else if (change.rows_deleted != 0) {
    first = (change.first_row - 1) * c + 1;
    last = (change.first_row + change.rows_deleted - 1) * c;
    // A cell that followed the deleted rows had a higher number before: with 4 columns and row 2
    // deleted, the present cell 5 was cell 9.
    if (e >= first) number = e + change.rows_deleted * c;
    inserted = 0;
  } else if (change.columns_deleted != 0) {
    const int32_t n = change.columns_deleted;
    const int32_t k = change.first_column;
    const int32_t column = (e - 1) % c + 1;
    const int32_t row_index = (e - 1) / c;
    // With one column deleted at column 2 and 3 columns left, cell 5 is now row 2, column 2; it
    // was column 3 of 4, so number is 7. For two rows, first and last become the old corners 2 and
    // 6.
    number = column + (column >= k ? n : 0) + row_index * (c + n);
    columns = c + n;
    first = k;
    last = k + (r - 1) * (c + n) + n - 1;
    inserted = 0;
  } else {
    return;
  }
  uint16_t status = 0;
  WCHAR* moved = CallUpdateCellReferences(instance, cell->formula, number, columns, first, last, inserted, &status);
  if (moved == nullptr) return;
  WCHAR* copy = CopyWide(moved);
  SysFreeString(moved);
  if (copy == nullptr) return;
  // The old text is released only once its replacement exists, so each failure above leaves the
  // formula intact.
  delete[] cell->formula;
  cell->formula = copy;
}

// The list's numbers up to its closing 0.
template <typename F>
void ForEachListed(HGLOBAL list, F f) {
  if (list == nullptr) return;
  const auto* numbers = static_cast<const int32_t*>(GlobalLock(list));
  if (numbers == nullptr) return;
  for (const int32_t* n = numbers; *n != 0; ++n) {
    if (!f(*n)) break;
  }
  GlobalUnlock(list);
}

// Failures are recorded in the cell's formula_status instead of being returned, and dependents
// entered before a failure stay in place.
void LinkFormulaCell(CEditorInstance* instance, CTextBlock* block, int index, bool queue,
                     const TableReferenceChange* change) {
  instance->style_options |= kStyleHasFormulaCells;
  CTextBlock* first_block = nullptr;
  int16_t first_handle = 0;
  // first_block and first_handle receive the table's first part, from which the lookups by number
  // below start.
  const int32_t e = GetTableCellNumber(block, index, &first_block, &first_handle);
  TableInfo info{};
  if (!GetTableRecord(first_handle, &info)) return;
  const int32_t columns = info.columns;
  // The entry is made before the inputs are known, so a formula that ends with an error status
  // below is put forward for recalculation too.
  if (queue) (void)AddRecalcEntry(GetRecalcQueue(instance), first_handle, e, 1);
  CellRecord* cell = &block->cells[static_cast<uint32_t>(index - 1)];
  if (change != nullptr) {
    const int32_t rows = CountTableRows(first_block, first_handle, info.rows);
    UpdateFormulaReferences(instance, cell, e, columns, rows, *change);
  }
  uint16_t status = 0;
  // The first request passes 0 rows. Only when the module answers that it needs the count are the
  // rows counted and the list asked for again; the flag records this on the cell.
  HGLOBAL list = CallGetFormulaInputCells(instance, e, cell->formula, columns, 0, &status);
  if (status == kFormulaStatusNeedsTotalRows) {
    if (list != nullptr) GlobalFree(list);
    const int32_t rows = CountTableRows(first_block, first_handle, info.rows);
    list = CallGetFormulaInputCells(instance, e, cell->formula, columns, rows, &status);
    cell->formula_flags |= kFormulaNeedsTotalRows;
  }
  // From here on the cell owns the list, even if a status follows; ClearLinks frees it.
  cell->input_cells = list;
  if (status != 0) {
    cell->formula_status = static_cast<uint8_t>(status);
    return;
  }
  // A formula that reads its own cell is refused before it is entered in the dependents of the
  // cells it reads.
  bool self = false;
  ForEachListed(list, [&](int32_t n) {
    self = self || n == e;
    return !self;
  });
  if (self) {
    cell->formula_status = kFormulaStatusBadReference;
    return;
  }
  ForEachListed(list, [&](int32_t n) {
    // The lookup moves block and handle to the part that holds the cell, so each number starts
    // from fresh copies of the first part.
    CTextBlock* b = first_block;
    int16_t h = first_handle;
    const int read = FindTableCellByNumber(&b, &h, n);
    // A number without a cell and a cell covered by a merge are both bad references, and the first
    // one ends the walk.
    if (read == 0 || (b->cells[static_cast<uint32_t>(read - 1)].merge_flags & (kCoveredFromLeft | kCoveredFromAbove))) {
      // The formula cell's own record may have moved if this was its block; find it again.
      block->cells[static_cast<uint32_t>(index - 1)].formula_status = kFormulaStatusBadReference;
      return false;
    }
    (void)AddDependent(&b->cells[static_cast<uint32_t>(read - 1)], e);
    return true;
  });
  cell = &block->cells[static_cast<uint32_t>(index - 1)];
  if (queue && cell->formula_status == 0 && QueueDependents(instance, first_block, first_handle, e, e, 2) == 0) {
    cell->formula_status = kFormulaStatusBadReference;
  }
}

}  // namespace

int FindTableCellByNumber(CTextBlock** block, int16_t* handle, int32_t number) {
  TableInfo info{};
  // The column count is tested because it is the divisor below. With 4 columns, number 10 becomes
  // row 3, column 2.
  if (number < 1 || !GetTableRecord(*handle, &info) || info.columns == 0) return 0;
  const int row = (number - 1) / info.columns + 1;
  const int column = (number - 1) % info.columns + 1;
  return FindCellByRowColumn(block, handle, row, column);
}

bool AddDependent(CellRecord* cell, int32_t number) {
  int used = 0;
  if (cell->dependents != nullptr) {
    for (; cell->dependents[used] != 0; ++used) {
      if (cell->dependents[used] == number) return true;
    }
  }
  // Room for seven, fifteen, ... numbers and the closing 0.
  if (cell->dependents == nullptr || (used + 1) % kDependentStep == 0) {
    // The array grows when its closing 0 sits in the last usable slot: seven numbers end with the
    // 0 at index 7, so the eighth moves to an array of 16. The old array stays attached until the
    // copy is done, so a failed allocation loses nothing.
    auto* grown = new (std::nothrow) int32_t[static_cast<size_t>(used + 1 + kDependentStep)]();
    if (grown == nullptr) return false;
    std::copy(cell->dependents, cell->dependents + used, grown);
    delete[] cell->dependents;
    cell->dependents = grown;
  }
  cell->dependents[used] = number;
  cell->dependents[used + 1] = 0;
  return true;
}

// Neither the formulas option nor a running recalculation is looked at, so links can also be
// dropped after formulas were switched off.
void ResetFormulaLinks(CEditorInstance* instance, const SelectionRange* range) {
  int32_t low = 0;
  int32_t high = 0;
  RangePositions(instance, range, &low, &high);
  ForEachCellIn(instance, low, high, [](CTextBlock* block, int index) {
    ClearLinks(&block->cells[static_cast<uint32_t>(index - 1)]);
  });
  if (range == nullptr) instance->style_options &= ~kStyleHasFormulaCells;
}

void RebuildFormulaLinks(CEditorInstance* instance, const SelectionRange* range, bool queue,
                         const TableReferenceChange* change) {
  // This return comes before the clearing, so existing links stay untouched.
  if ((instance->style_options & kStyleRecalcRunning) != 0 || !FormulasOn(instance)) return;
  int32_t low = 0;
  int32_t high = 0;
  RangePositions(instance, range, &low, &high);
  ForEachCellIn(instance, low, high, [](CTextBlock* block, int index) {
    ClearLinks(&block->cells[static_cast<uint32_t>(index - 1)]);
  });
  // A rebuild of a part keeps the flag, as formulas outside the range may remain. For the whole
  // document it is cleared, and LinkFormulaCell sets it again at the first formula it meets.
  if (range == nullptr) instance->style_options &= ~kStyleHasFormulaCells;
  ForEachCellIn(instance, low, high, [&](CTextBlock* block, int index) {
    const CellRecord& cell = block->cells[static_cast<uint32_t>(index - 1)];
    if (cell.formula == nullptr || cell.formula[0] == 0) return;
    // A covered cell keeps its formula text but gets no links while the merge hides it.
    if ((cell.merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0) return;
    LinkFormulaCell(instance, block, index, queue, change);
  });
}

void RebuildFormulaLinksInRange(CEditorInstance* instance, int32_t start, int32_t end, bool queue,
                                const TableReferenceChange* change) {
  if (!FormulasOn(instance)) return;
  uint16_t offset_a = 0;
  uint16_t offset_b = 0;
  CTextBlock* a = FindBlockAtPos(instance, start, &offset_a);
  CTextBlock* b = FindBlockAtPos(instance, end, &offset_b);
  // A position that falls in no block means nothing is rebuilt, not even the part that was found.
  if (a == nullptr || b == nullptr) return;
  const SelectionRange range{a, b, offset_a, offset_b, 0, 0};
  RebuildFormulaLinks(instance, &range, queue, change);
}

}  // namespace qd
