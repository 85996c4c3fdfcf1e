// Inserting, deleting and end-mark keeping of a block's cell records.
#include "tables/cell_array.h"

#include <cstring>
#include <new>

#include "qdwin/kernel.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_record.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// Null comes back both for null text and for a failed allocation, so InsertCellRecord compares
// each copy with its source to tell the two apart.
WCHAR* CopyString(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::memcpy(copy, text, sizeof(WCHAR) * (n + 1));
  return copy;
}

int Count(const CTextBlock* block) { return static_cast<int>(block->cells.size()); }

// The place of a new record that starts at `first`: after the records that start there and
// enclose it (up to the depth limit), or before the first record that starts later.
int ChoosePlace(CTextBlock* block, int first, int last, int shift, int depth_limit) {
  // Stored starts are compared with shift added, because first and last are given in shifted
  // positions while the records are not. Covered cells are passed over as candidates for the
  // enclosing record.
  CellRecord* cells = block->cells.data();
  const int count = Count(block);
  for (int i = 1; i <= count; ++i) {
    const CellRecord& c = cells[i - 1];
    if (c.first + shift != first || (c.merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0) continue;
    int place = i;
    // Each step goes one level deeper among the records that share the start. If record i has
    // depth 1 and the limit is 2, the new record goes behind it as a nested cell; if the limit is
    // 1, it goes in front.
    for (int depth = GetCellNestingDepth(i, cells);
         place <= count && cells[place - 1].first + shift == first && depth < depth_limit; ++depth) {
      ++place;
    }
    // Records that started here now follow the new cell's text.
    for (int k = place; k <= count && cells[k - 1].first + shift == first; ++k) {
      // Taking shift off again keeps the stored value in the records' own terms: with last 10 and
      // shift 3 it becomes 8, which is compared as 11, the position after the new cell.
      cells[k - 1].first = static_cast<uint16_t>(last + 1 - shift);
    }
    return place;
  }
  // With no record starting at first, the array stays ordered by start; count + 1 means appending.
  for (int i = 1; i <= count; ++i) {
    if (cells[i - 1].first + shift > first) return i;
  }
  return count + 1;
}

}  // namespace

// Takes the format reference and copies the strings before touching the array's size, so a failure
// can give everything back at one place. After a successful insertion the strings belong to the
// record in the array.
ErrorCode InsertCellRecord(CTextBlock* block, int first, int last, int shift, int16_t table_handle,
                           const CellDescription& description, int depth_limit, bool relative_x,
                           const WCHAR* cell_string, const WCHAR* formula, const WCHAR* number_format, int* index) {
  const uint32_t format = InternCellFormat(&description.format);
  // InternCellFormat returns an id in the low 16 bits, or an error code in the high ones.
  if (format > 0xFFFF) return static_cast<ErrorCode>(format >> 16);
  CellRecord record{};
  record.table_handle = table_handle;
  record.format_id = static_cast<int16_t>(format);
  record.first = static_cast<uint16_t>(first);
  record.last = static_cast<uint16_t>(last);
  record.x = description.x;
  record.width = description.width;
  record.merge_flags = description.merge_flags;
  record.value_type = description.value_type;
  record.cell_string = CopyString(cell_string);
  record.formula = CopyString(formula);
  record.number_format = CopyString(number_format);
  const bool copied = (cell_string == nullptr || record.cell_string != nullptr) &&
                      (formula == nullptr || record.formula != nullptr) &&
                      (number_format == nullptr || record.number_format != nullptr);
  const int place = index != nullptr && *index != 0 ? *index : ChoosePlace(block, first, last, shift, depth_limit);
  if (!copied || place < 1 || place > Count(block) + 1 ||
      !block->cells.Insert(static_cast<uint32_t>(place - 1), record)) {
    delete[] record.cell_string;
    delete[] record.formula;
    delete[] record.number_format;
    (void)ReleaseCellFormat(record.format_id);
    return kCellArrayGrow;
  }
  if (index != nullptr) *index = place;
  // Here x was given from the parent's inner left edge and is turned into the parent's own terms:
  // parent x 100, left border 15 and left margin 70 make 0 into 185. The record must already be in
  // the array, since FindParentCell searches from its place.
  if (relative_x) {
    CellRecord* cells = block->cells.data();
    const int parent = FindParentCell(cells, place);
    if (parent != 0) {
      CellFormat outer{};
      (void)GetCellFormat(cells[parent - 1].format_id, &outer);
      cells[place - 1].x += cells[parent - 1].x + outer.borders[kLeft] + outer.margins[kLeft];
    }
  }
  return kOk;
}

// The strings and the dependents come from new[], but input_cells is a global memory handle and
// needs GlobalFree. The record is emptied at the end so that no freed pointer stays in it.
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
  if (first < 1 || last < first || last > Count(block)) return false;
  // Releasing comes before Erase, after which these indices would name other cells.
  for (int i = first; i <= last; ++i) ReleaseCellRecord(&block->cells[static_cast<uint32_t>(i - 1)]);
  block->cells.Erase(static_cast<uint32_t>(first - 1), static_cast<uint32_t>(last - first + 1));
  if (block->cells.empty()) block->cells.Free();
  return true;
}

int RemoveCellsInRange(CTextBlock* block, int from, int to, uint32_t edit_flags) {
  if ((edit_flags & edit_flags::kCellBoundsLater) != 0) {
    ++from;
    ++to;
  }
  const CellRecord* cells = block->cells.data();
  const int count = Count(block);
  // The 0-based half-open range becomes 1-based and inclusive: from 4 and to 10 ask for positions
  // 5 to 10. The result packs the first index in the low word and the last in the high word.
  const uint32_t found = FindCellsInRange(cells, from + 1, to, count);
  const int first = static_cast<int>(found & 0xFFFF);
  int last = static_cast<int>(found >> 16);
  if (first == 0 || last == 0 || last < first) return 0;
  // If the last cell's end mark lies beyond the range, no cell is removed at all.
  if (to < cells[last - 1].last) return 0;
  // Nested records stand directly behind the cell that encloses them, so the range is stretched to
  // take those of the last cell along; they count in the result.
  last += CountNestedCells(cells, last, count);
  return DeleteCellRecords(block, first, last) ? last - first + 1 : 0;
}

bool GetCellDescription(const CTextBlock* block, int index, int offset, CellDescription* description, int which) {
  const CellRecord* cells = block->cells.data();
  const int count = Count(block);
  int at = index != 0 ? index : FindCellAtPos(offset, cells, count);
  if (at < 1 || at > count) return false;
  TableInfo info{};
  if (!GetTableRecord(cells[at - 1].table_handle, &info)) return false;
  // Rows are reached by counting cells of the same table part: with 3 columns, the cell below is
  // three cells further on. A step that leaves the part in this block gives 0 and the function
  // fails.
  switch (which) {
    case 1: at = NextCellOfTable(cells, at, 1, count); break;
    case 2: at = NextCellOfTable(cells, at, info.columns, count); break;
    case 3: at = PrevCellOfTable(cells, at, info.columns); break;
    case 4: at = PrevCellOfTable(cells, at, 1); break;
    default: break;
  }
  // The part continuing in a neighbouring block is asked by the caller through the chain.
  if (at == 0) return false;
  const CellRecord& cell = cells[at - 1];
  *description = CellDescription{};
  description->x = cell.x;
  description->width = cell.width;
  description->merge_flags = cell.merge_flags;
  description->value_type = cell.value_type;
  return GetCellFormat(cell.format_id, &description->format);
}

bool DeleteCoveredRows(CTextBlock* block, int16_t table_handle, int rows, int columns) {
  bool result = false;
  // Going from the last row up keeps the ordinals of the rows still to be tested valid after a
  // deletion. With 3 rows of 4 columns, the rows end at cells 12, 8 and 4.
  for (int r = rows; r >= 1 && columns > 0; --r) {
    // Fetched anew for each row, because a deletion changes the array and frees its storage when
    // it becomes empty.
    const CellRecord* cells = block->cells.data();
    const int last = FindNthCellOfTable(cells, table_handle, r * columns, Count(block));
    const int first = last != 0 ? PrevCellOfTable(cells, last, columns - 1) : 0;
    if (first == 0) continue;
    bool covered = true;
    for (int i = first; i != 0 && covered; i = i == last ? 0 : NextCellOfTable(cells, i, 1, Count(block))) {
      covered = (cells[i - 1].merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0;
    }
    if (covered) result = DeleteCellRecords(block, first, last);
  }
  return result;
}

// Lowers the end of the cell and of the enclosing cells that share it, and stops at the first that
// ends elsewhere. Ends 20, 20 and 25 from the inside out become 19, 19 and 25.
void ShrinkCellEndChain(CellRecord* cells, int index) {
  const uint16_t end = cells[index - 1].last;
  for (int at = index; at != 0 && cells[at - 1].last == end;) {
    // The parent is found by the cell's end before it is lowered.
    const int parent = FindParentCell(cells, at);
    cells[at - 1].last = static_cast<uint16_t>(end - 1);
    at = parent;
  }
}

int FindNestedCellSharingEnd(const CellRecord* cells, int index, int count) {
  const int nested = CountNestedCells(cells, index, count);
  for (int i = index + 1; i <= index + nested; ++i) {
    if (cells[i - 1].last == cells[index - 1].last) return i;
  }
  return 0;
}

// False means either that no nested cell shares the end or that the insertion failed.
bool SeparateSharedCellEnd(CEditorInstance* instance, CTextBlock* block, int index) {
  const int nested = FindNestedCellSharingEnd(block->cells.data(), index, Count(block));
  if (nested == 0) return false;
  // The 1-based end position 20 is the 0-based offset 19, so the new mark goes in right before the
  // shared one.
  const int end_offset = block->cells[static_cast<uint32_t>(index - 1)].last - 1;
  const WCHAR mark = 10;
  if (InsertDeleteText(instance, block, end_offset, 1, &mark, true, 0) != kOk) return false;
  // Lowers the nested cell's end by one, together with the ends of deeper cells that share it. The
  // array pointer is fetched again after the text change.
  ShiftCellEnd(block->cells.data(), nested, 1, Count(block), 0);
  return true;
}

// Delta is subtracted here, whereas ShiftCellStarts adds it. With a limit, the following cells of
// the table up to that index move as a whole, start and end alike.
void ShiftCellEnd(CellRecord* cells, int index, int delta, int count, int limit) {
  // Both the old end and the nested count are taken before the cell's own end changes; the loop
  // finds the sharing cells by the old value.
  const uint16_t end = cells[index - 1].last;
  const int nested = CountNestedCells(cells, index, count);
  cells[index - 1].last = static_cast<uint16_t>(end - delta);
  for (int i = index + 1; i <= index + nested; ++i) {
    if (cells[i - 1].last == end) cells[i - 1].last = static_cast<uint16_t>(end - delta);
  }
  if (limit == 0) return;
  for (int i = NextCellOfTable(cells, index, 1, count); i != 0 && i <= limit; i = NextCellOfTable(cells, i, 1, count)) {
    cells[i - 1].first = static_cast<uint16_t>(cells[i - 1].first - delta);
    cells[i - 1].last = static_cast<uint16_t>(cells[i - 1].last - delta);
  }
}

// Moves the starts of the consecutive records that begin where start does. With a stop, the
// earlier cells of the table back to that index move as a whole too.
void ShiftCellStarts(CellRecord* cells, int start, int delta, int end, int stop) {
  const uint16_t at = cells[start - 1].first;
  for (int i = start; i <= end && cells[i - 1].first == at; ++i) {
    cells[i - 1].first = static_cast<uint16_t>(cells[i - 1].first + delta);
  }
  if (stop == 0) return;
  for (int i = PrevCellOfTable(cells, start, 1); i != 0 && i >= stop; i = PrevCellOfTable(cells, i, 1)) {
    cells[i - 1].first = static_cast<uint16_t>(cells[i - 1].first + delta);
    cells[i - 1].last = static_cast<uint16_t>(cells[i - 1].last + delta);
  }
}

// True only when some nested cell really moved.
bool ShiftNestedCellsX(CellRecord* cells, int index, int count, int32_t dx) {
  const int nested = CountNestedCells(cells, index, count);
  for (int i = index + 1; i <= index + nested; ++i) cells[i - 1].x += dx;
  return nested > 0 && dx != 0;
}

int FindOutermostCellAt(const CTextBlock* block, int position) {
  // Enclosing records precede their nested ones, so the first hit is the outermost.
  for (uint32_t i = 0; i < block->cells.size(); ++i) {
    const CellRecord& cell = block->cells[i];
    if (cell.first <= position && position <= cell.last) return static_cast<int>(i) + 1;
  }
  return 0;
}

int CellOrdinal(const CTextBlock* block, int index) { return GetCellOrdinal(index, block->cells.data()) - 1; }

}  // namespace qd
