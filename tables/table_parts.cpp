/*
 * Treats tables in neighbouring blocks as parts of one table and converts between a part's rows
 * and cells and those of the whole table. No link between parts is stored: the chain is worked out
 * on each call from where the cells lie in their blocks and from equal column counts, so changing
 * either can join or cut a table. The lookups walk that chain with a block and a handle that must
 * move together. Splitting and merging work inside one block, rewriting the table records and the
 * handles in the cells.
 */
#include "tables/table_parts.h"

#include <cstring>
#include <new>

#include "core/editor_instance.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/table_announcements.h"
#include "tables/table_store.h"

namespace qd {
namespace {

int Count(const CTextBlock* block) { return static_cast<int>(block->cells.size()); }

// An unreadable record counts as 0 columns, which SameColumns refuses, so such a part never
// chains.
int ColumnsOf(int16_t handle) {
  TableInfo info{};
  return GetTableRecord(handle, &info) ? info.columns : 0;
}

int RowsOf(int16_t handle) {
  TableInfo info{};
  return GetTableRecord(handle, &info) ? info.rows : 0;
}

// The handle of the outermost cell around the block's last record when it ends the block.
int16_t PartEndingBlock(const CTextBlock* block) {
  // The last record may belong to a table nested in the last cell, so the outermost cell around it
  // is asked. Text behind the table makes last smaller than the block's length, and the table then
  // does not continue.
  const int count = Count(block);
  if (count == 0) return 0;
  const int outer = FindOutermostCell(block->cells.data(), count);
  const CellRecord& cell = block->cells[static_cast<uint32_t>(outer - 1)];
  return cell.last == block->length ? cell.table_handle : 0;
}

int16_t PartStartingBlock(const CTextBlock* block) {
  if (block->cells.empty() || block->cells[0].first != 1) return 0;
  return block->cells[0].table_handle;
}

bool SameColumns(int16_t a, int16_t b) {
  const int columns = ColumnsOf(a);
  return columns != 0 && columns == ColumnsOf(b);
}

// Null means either no name or a failed allocation; a caller tells them apart by looking at the
// source name.
WCHAR* CopyName(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  size_t n = 0;
  while (name[n] != 0) ++n;
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::memcpy(copy, name, sizeof(WCHAR) * (n + 1));
  return copy;
}

}  // namespace

// A part continues when it ends its block and a table with the same number of columns starts the
// next one. Three columns followed by three chain; three followed by four are two tables.
int16_t NextPartOfTable(const CTextBlock* block, int16_t handle) {
  if (block->next == nullptr || handle == 0 || PartEndingBlock(block) != handle) return 0;
  const int16_t next = PartStartingBlock(block->next);
  return next != 0 && SameColumns(handle, next) ? next : 0;
}

int16_t PrevPartOfTable(const CTextBlock* block, int16_t handle) {
  if (block->prev == nullptr || handle == 0 || PartStartingBlock(block) != handle) return 0;
  const int16_t prev = PartEndingBlock(block->prev);
  return prev != 0 && SameColumns(handle, prev) ? prev : 0;
}

bool IsLaterPartOfTable(const CTextBlock* block, int16_t handle, int16_t other) {
  for (int16_t h = NextPartOfTable(block, handle); h != 0; h = NextPartOfTable(block, h)) {
    block = block->next;
    if (h == other) return true;
  }
  return false;
}

void GoToFirstPart(CTextBlock** block, int16_t* handle) {
  for (int16_t prev = PrevPartOfTable(*block, *handle); prev != 0; prev = PrevPartOfTable(*block, *handle)) {
    *block = (*block)->prev;
    *handle = prev;
  }
}

// Searches by handle when *handle is set, otherwise by user id, and then stores the handle found.
// Inherited ids are passed over, so a split table is found at the part that holds the id itself.
CTextBlock* FindTableBlock(const CEditorInstance* instance, int16_t* handle, int16_t user_id) {
  int16_t previous = 0;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CellRecord& cell : block->cells) {
      // Skips the rest of a run of cells of one table, which saves reading its record for each
      // cell.
      if (cell.table_handle == previous) continue;
      previous = cell.table_handle;
      if (*handle != 0) {
        if (cell.table_handle == *handle) return block;
        continue;
      }
      TableInfo info{};
      if (user_id != 0 && GetTableRecord(cell.table_handle, &info) && info.user_id == user_id &&
          (info.flags & kTableUserIdInherited) == 0) {
        *handle = cell.table_handle;
        return block;
      }
    }
  }
  return nullptr;
}

// Callers must test the returned block and not *handle: a public handle that is not in the
// document leaves *handle set although null is returned.
CTextBlock* FindTableById(const CEditorInstance* instance, uint32_t table_id, int16_t* handle) {
  table_id &= 0xFFFF;
  *handle = 0;
  if (table_id == 0 || table_id == 0xFFFF) return nullptr;
  if (IsPublicHandle(table_id)) {
    *handle = StoreHandle(table_id);
    return FindTableBlock(instance, handle, 0);
  }
  if (table_id < static_cast<uint32_t>(kMinUserId)) return nullptr;
  return FindTableBlock(instance, handle, static_cast<int16_t>(table_id));
}

// The caller passes the row count of its own part, and the rows of the parts on both sides are
// added: 10 rows between parts of 4 and 3 give 17.
int CountTableRows(const CTextBlock* block, int16_t handle, int rows) {
  int total = rows;
  const CTextBlock* b = block;
  for (int16_t h = PrevPartOfTable(b, handle); h != 0; h = PrevPartOfTable(b, h)) {
    b = b->prev;
    total += RowsOf(h);
  }
  b = block;
  for (int16_t h = NextPartOfTable(b, handle); h != 0; h = NextPartOfTable(b, h)) {
    b = b->next;
    total += RowsOf(h);
  }
  return total;
}

// Row 2 of a part that follows parts of 4 and 10 rows is table row 16.
int PartRowToTableRow(const CTextBlock* block, int16_t handle, int row) {
  const CTextBlock* b = block;
  for (int16_t h = PrevPartOfTable(b, handle); h != 0; h = PrevPartOfTable(b, h)) {
    b = b->prev;
    row += RowsOf(h);
  }
  return row;
}

// Rows count from the first part, whichever part is passed in. The block and handle are replaced
// on success and stay unchanged when 0 is returned.
int FindCellByRowColumn(CTextBlock** block, int16_t* handle, int row, int column) {
  CTextBlock* b = *block;
  int16_t h = *handle;
  GoToFirstPart(&b, &h);
  for (;;) {
    TableInfo info{};
    if (!GetTableRecord(h, &info) || column < 1 || column > info.columns || row < 1) return 0;
    if (row <= info.rows) {
      // Cells are numbered row by row from 1: row 2, column 3 of a part with four columns is cell
      // 7.
      const int n = (row - 1) * info.columns + column;
      const CellRecord* cells = b->cells.data();
      const int count = Count(b);
      // A part without nested tables lies in consecutive records: the cell is then found
      // without counting (the part's last cell sits where its count says, followed by
      // nothing it encloses).
      const int first = FindFirstCellOfHandle(cells, h, count);
      // With first at record 5 and 3 rows of 4 columns, end is 16 and cell 7 lies at record 11.
      const int end = first + info.rows * info.columns - 1;
      int index = 0;
      if (first != 0 && end <= count && cells[end - 1].table_handle == h &&
          (end == count || (cells[end].table_handle != h && cells[end].first > cells[end - 1].last))) {
        index = first + n - 1;
      } else {
        index = FindNthCellOfTable(cells, h, n, count);
      }
      if (index == 0) return 0;
      *block = b;
      *handle = h;
      return index;
    }
    // Makes the row relative to the next part: row 6 after a part of 4 rows becomes row 2 there.
    row -= info.rows;
    // The chaining rule with this part's columns already read.
    if (b->next == nullptr || PartEndingBlock(b) != h) return 0;
    const int16_t next = PartStartingBlock(b->next);
    if (next == 0 || ColumnsOf(next) != info.columns) return 0;
    b = b->next;
    h = next;
  }
}

int FindTableLastCell(CTextBlock** block, int16_t handle) {
  CTextBlock* b = *block;
  int16_t h = handle;
  for (int16_t next = NextPartOfTable(b, h); next != 0; next = NextPartOfTable(b, h)) {
    b = b->next;
    h = next;
  }
  TableInfo info{};
  if (!GetTableRecord(h, &info)) return 0;
  const int index = FindNthCellOfTable(b->cells.data(), h, info.rows * info.columns, Count(b));
  if (index != 0) *block = b;
  return index;
}

// Adds rows times columns of each earlier part to the cell's own ordinal: the second cell after a
// part of 4 rows and 3 columns is number 14. Also hands back the first part, which the walk ends
// on.
int GetTableCellNumber(CTextBlock* block, int index, CTextBlock** first_block, int16_t* first_handle) {
  int16_t h = block->cells[static_cast<uint32_t>(index - 1)].table_handle;
  int number = GetCellOrdinal(index, block->cells.data());
  CTextBlock* b = block;
  for (int16_t prev = PrevPartOfTable(b, h); prev != 0; prev = PrevPartOfTable(b, h)) {
    b = b->prev;
    h = prev;
    TableInfo info{};
    if (GetTableRecord(h, &info)) number += info.rows * info.columns;
  }
  *first_block = b;
  *first_handle = h;
  return number;
}

// Makes the cell's row and those below it a new part and returns the position, counted from 1,
// where that row starts, or 0 on failure. Only records and handles change, so the two parts chain
// once the block is divided at that position. Row 1 needs no split and just returns its start.
int SplitTablePart(CTextBlock* block, int index) {
  CellRecord* cells = block->cells.data();
  TableInfo info{};
  int column = 0;
  int row = 0;
  if (!GetCellRowColumn(cells, index, &info, &column, &row)) return 0;
  const int row_first = PrevCellOfTable(cells, index, column - 1);
  if (row_first == 0) return 0;
  const int start = cells[row_first - 1].first;
  if (row == 1) return start;
  const int16_t old_handle = cells[index - 1].table_handle;
  TableInfo moved = info;
  // Splitting 5 rows at row 3 moves 5 - 3 + 1 = 3 rows and keeps 2.
  moved.rows = static_cast<uint16_t>(info.rows - row + 1);
  moved.flags = info.user_id != 0 ? kTableNew | kTableUserIdInherited : kTableNew;
  moved.name = CopyName(info.name);
  if (info.name != nullptr && moved.name == nullptr) return 0;
  // The new part goes in first, so that a refused one leaves the old part as it was.
  const uint32_t added = AddTableRecord(moved);
  if (added > 0xFFFF) {
    delete[] moved.name;
    return 0;
  }
  TableInfo kept = info;
  kept.rows = static_cast<uint16_t>(row - 1);
  (void)SetTableRecord(old_handle, kept);
  // Nested tables in the moved rows have handles of their own and keep them.
  for (int i = row_first; i <= Count(block); ++i) {
    if (cells[i - 1].table_handle == old_handle) cells[i - 1].table_handle = static_cast<int16_t>(added);
  }
  return start;
}

// Joins tables that touch within the block, have equal column counts and share the same parent
// cell. Record and handles are updated before k moves on, so a third table that follows directly
// can join in the same pass.
bool MergeTableParts(HWND window, CTextBlock* block) {
  bool merged = false;
  for (int k = 2; k <= Count(block); ++k) {
    CellRecord* cells = block->cells.data();
    const int count = Count(block);
    const int16_t later = cells[k - 1].table_handle;
    // Only the first cell of a table can be the seam; an outer table that resumes after a nested
    // one is passed over.
    if (later == cells[k - 2].table_handle || FindFirstCellOfHandle(cells, later, k) != k) continue;
    int j = 0;
    for (int i = 1; i < k; ++i) {
      // The earlier cell must end directly before this one and be the last of its table, so a
      // paragraph between the two prevents the join.
      if (cells[i - 1].last + 1 != cells[k - 1].first || !IsLastCellOfTable(i, cells, count)) continue;
      if (FindParentCell(cells, i) != FindParentCell(cells, k)) continue;
      j = i;
      break;
    }
    if (j == 0) continue;
    const int16_t earlier = cells[j - 1].table_handle;
    TableInfo a{};
    TableInfo b{};
    if (earlier == 0 || !GetTableRecord(earlier, &a) || !GetTableRecord(later, &b) || a.columns != b.columns ||
        a.columns == 0) {
      continue;
    }
    // An announced part outlives a new one, so the handle the host already knows stays valid;
    // otherwise the earlier part is kept.
    const bool later_survives = (a.flags & kTableNew) != 0 && (b.flags & kTableNew) == 0;
    const int16_t kept = later_survives ? later : earlier;
    const int16_t gone = later_survives ? earlier : later;
    TableInfo survivor = later_survives ? b : a;
    survivor.rows = static_cast<uint16_t>(a.rows + b.rows);
    // The record is released before anything else changes, so a refusal leaves both tables as they
    // were.
    if (ReleaseTableRecord(gone, true) != kOk) continue;
    (void)SetTableRecord(kept, survivor);
    for (CellRecord& cell : block->cells) {
      if (cell.table_handle == gone) cell.table_handle = kept;
    }
    merged = true;
  }
  if (window != nullptr) (void)AnnounceNewTables(window);
  return merged;
}

}  // namespace qd
