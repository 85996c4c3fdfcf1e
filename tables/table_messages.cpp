// The table messages: user ids and names, sizes, the caret's cell, enumeration, nesting
// level and outer table, and selecting cells by row and column. Rows count over all parts.
#include <cstring>
#include <new>

#include "core/message_families.h"
#include "core/wide_text.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// Calls f(block, handle) for every part of the table from its first part on.
template <typename F>
void ForEachPart(CTextBlock* block, int16_t handle, F f) {
  // Going back first lets a caller pass whichever part it found. The next part is looked up after
  // f has run, so f must leave the part's handle and column count as they are, or the walk ends
  // early.
  GoToFirstPart(&block, &handle);
  for (;;) {
    f(block, handle);
    const int16_t next = NextPartOfTable(block, handle);
    if (next == 0) return;
    block = block->next;
    handle = next;
  }
}

// Splits the combined answer, which holds the user id in the high word and the public handle in
// the low word. Kind 0 prefers the user id and falls back to the handle, 1 gives the user id even
// when it is 0, 2 the handle, and other kinds both words.
uint32_t AnswerOfKind(WPARAM kind, int16_t first_handle) {
  const uint32_t answer = TableAnswer(first_handle);
  const uint32_t user_id = answer >> 16;
  switch (kind) {
    case 0: return user_id != 0 ? user_id : answer & 0xFFFF;
    case 1: return user_id;
    case 2: return answer & 0xFFFF;
    default: return answer;
  }
}

LRESULT SetTableId(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, ErrorCode* error) {
  // The low word is sign-extended, so 0xFFFF becomes -1 and is refused by the lower bound instead
  // of passing as a large id.
  const auto user_id = static_cast<int32_t>(static_cast<int16_t>(lparam & 0xFFFF));
  if (user_id < kMinUserId || user_id > kMaxTableHandle) {
    *error = QDERR_TABLE_ID_TOO_SMALL;
    return 0;
  }
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  if (block == nullptr) {
    *error = QDERR_NO_SUCH_TABLE;
    return 0;
  }
  bool updated = false;
  ForEachPart(block, handle, [&](CTextBlock*, int16_t h) {
    TableInfo info{};
    if (!GetTableRecord(h, &info)) return;
    info.user_id = static_cast<int16_t>(user_id);
    // FindTableBlock skips records whose id is marked inherited, so an id set explicitly has to
    // lose that mark to be found by a search.
    info.flags &= ~kTableUserIdInherited;
    // The write stands before the ||, so it runs for each part even after an earlier one has
    // succeeded; the other way round, the later parts would keep their old id.
    updated = WriteTableInfo(h, info) || updated;
  });
  return updated ? TRUE : FALSE;
}

// Rows are summed over the whole chain of parts, while the columns come from the part found, as
// chained parts have equal column counts. Five rows and three columns are stored as 0x00030005.
// The size is cleared first, so an unknown table leaves 0 there.
LRESULT GetTableSize(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  auto* size = reinterpret_cast<uint32_t*>(lparam);
  if (size != nullptr) *size = 0;
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  TableInfo info{};
  if (block == nullptr || !GetTableRecord(handle, &info)) return FALSE;
  const int rows = CountTableRows(block, handle, info.rows);
  if (size != nullptr) *size = static_cast<uint32_t>(rows & 0xFFFF) | (uint32_t{info.columns} << 16);
  return TRUE;
}

LRESULT GetTableAtCaret(WPARAM kind, LPARAM lparam, const CEditorInstance* instance) {
  auto* values = reinterpret_cast<uint16_t*>(lparam);
  if (values != nullptr) values[0] = values[1] = 0;
  CTextBlock* block = instance->caret.block;
  if (block == nullptr || block != instance->anchor.block || block->cells.empty()) return 0;
  const int a = GetCellAtPos(instance->caret.offset, block);
  const int b = GetCellAtPos(instance->anchor.offset, block);
  // The two ends may lie one cell apart, because a selection that takes in a cell's end mark ends
  // at the offset where the next cell begins. The lower index is then the selected cell: ends in
  // cells 4 and 5 give 4.
  if (a == 0 || b == 0 || a - b > 1 || b - a > 1) return 0;
  const int index = a < b ? a : b;
  TableInfo info{};
  int column = 0;
  int row = 0;
  if (!GetCellRowColumn(block->cells.data(), index, &info, &column, &row)) return 0;
  int16_t handle = block->cells[index - 1u].table_handle;
  // The row must be converted before GoToFirstPart changes block and handle, since the conversion
  // adds the rows of the parts before this one.
  row = PartRowToTableRow(block, handle, row);
  GoToFirstPart(&block, &handle);
  if (values != nullptr) {
    values[0] = static_cast<uint16_t>(row);
    values[1] = static_cast<uint16_t>(column);
  }
  return static_cast<LRESULT>(AnswerOfKind(kind, handle));
}

// Walks the cell records in document order and answers the first table that starts after the
// previous one, or 0 at the end; a previous id of 0 starts from the beginning. Ids in the user id
// range are refused, so a caller continues with the public handle. A nonzero low word of lparam
// limits the walk to tables nested in that table.
LRESULT GetNextTable(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  const auto previous_id = static_cast<uint32_t>(wparam) & 0xFFFF;
  if (previous_id >= static_cast<uint32_t>(kMinUserId) && previous_id <= static_cast<uint32_t>(kMaxTableHandle)) {
    return 0;
  }
  const int16_t previous = previous_id != 0 ? StoreHandle(previous_id) : 0;
  const auto within_id = static_cast<uint32_t>(lparam) & 0xFFFF;
  int16_t within = within_id != 0 ? StoreHandle(within_id) : 0;
  bool passed = previous == 0;
  int16_t last_seen = 0;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    const CellRecord* cells = block->cells.data();
    for (int i = 1; i <= block->cell_count(); ++i) {
      const int16_t handle = cells[i - 1].table_handle;
      if (handle == last_seen) continue;
      last_seen = handle;
      if (i == 1) {
        // A table that starts a block may continue one from the block before and is then not
        // reported again. When it continues the enclosing table, within moves on to the new part's
        // handle, so that nested tables in this block are still recognised.
        const int16_t prev = PrevPartOfTable(block, handle);
        if (prev != 0) {
          if (prev == within) within = handle;
          continue;
        }
      }
      if (!passed) {
        // The previous table itself is passed over here; reporting starts with the next change of
        // handle.
        passed = handle == previous;
        continue;
      }
      if (within != 0 && !IsNestedInTable(cells, i, within)) continue;
      // An outer table's handle comes back after a nested table: in the handle sequence 5, 5, 7,
      // 7, 5 the last run starts at the third cell of table 5. Asking for ordinal 1 keeps that run
      // from being reported as a new table.
      if (GetCellOrdinal(i, cells) == 1) return static_cast<LRESULT>(TableAnswer(handle));
    }
  }
  return 0;
}

LRESULT GetSelectedCell(WPARAM kind, LPARAM lparam, const CEditorInstance* instance) {
  SelectionRange range{};
  uint32_t table = 0;
  const bool both = GetSelectionTableCells(instance, &range, &table);
  if (table == 0) return 0;
  auto* values = reinterpret_cast<int32_t*>(lparam);
  if (values != nullptr && both) {
    values[0] = values[1] = 0;
    CellPosition start{};
    CellPosition end{};
    if (GetCellPosition(range.block_a, range.cell_a, &start) && GetCellPosition(range.block_b, range.cell_b, &end)) {
      // Rows are numbered within a part, so equal numbers mean the same row just when the handles
      // match too. A selection over several rows leaves 0 for the row, and one over several
      // columns leaves 0 for the column.
      if (start.row == end.row && start.table_handle == end.table_handle) values[0] = start.row;
      if (start.column == end.column) values[1] = start.column;
      if (values[0] != 0) values[0] = PartRowToTableRow(range.block_a, start.table_handle, values[0]);
    }
  }
  // The row and column have been stored by now, so an unknown kind still fills them although the
  // answer is 0.
  if (kind > 3) return 0;
  if (kind == 3) return static_cast<LRESULT>(table);
  const uint32_t user_id = table >> 16;
  if (kind == 1) return user_id;
  if (kind == 2) return table & 0xFFFF;
  return user_id != 0 ? user_id : table & 0xFFFF;
}

LRESULT GetTableLevel(WPARAM wparam, const CEditorInstance* instance) {
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  if (block == nullptr) return 0;
  const int first = FindFirstCellOfHandle(block->cells.data(), handle, block->cell_count());
  return first != 0 ? GetCellNestingDepth(first, block->cells.data()) : 0;
}

LRESULT GetOuterTable(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  if (block == nullptr) return 0;
  const CellRecord* cells = block->cells.data();
  const int first = FindFirstCellOfHandle(cells, handle, block->cell_count());
  const int parent = first != 0 ? FindParentCell(cells, first) : 0;
  if (parent == 0) return 0;
  // With table C inside B inside A, an lparam of 1 asked about C answers B, and other values
  // answer A.
  const int outer = lparam == 1 ? parent : FindOutermostCell(cells, parent);
  return static_cast<LRESULT>(TableAnswer(cells[outer - 1].table_handle));
}

CaretPosition PositionAt(CTextBlock* block, int offset, int cell) {
  return CaretPosition{block, static_cast<uint16_t>(offset), FindLineAtPosInBlock(block, offset), -1, -1,
                       static_cast<uint16_t>(cell)};
}

// Reads four values, of which the low words count: first row, first column, last row, last column.
// The selection runs from the start of the first cell to behind the last one and may cross parts.
// Both cells are looked up before the selection is touched, so a failed request leaves it as it
// was.
LRESULT SelectTableCells(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  const auto* values = reinterpret_cast<const uint32_t*>(lparam);
  if (values == nullptr) return 0;
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  TableInfo info{};
  if (block == nullptr || !GetTableRecord(handle, &info)) {
    *error = QDERR_CANNOT_SELECT_TABLE;
    return 0;
  }
  int row = static_cast<int>(values[0] & 0xFFFF);
  int column = static_cast<int>(values[1] & 0xFFFF);
  int last_row = static_cast<int>(values[2] & 0xFFFF);
  int last_column = static_cast<int>(values[3] & 0xFFFF);
  // A first row or column of 0 means all of them and overrides the matching last value, while a
  // last value of 0 alone means the same as the first. In a table of three columns, 2, 0, 0, 0
  // selects row 2 from column 1 to column 3.
  if (row == 0) {
    row = 1;
    last_row = CountTableRows(block, handle, info.rows);
  }
  if (column == 0) {
    column = 1;
    last_column = info.columns;
  }
  if (last_row == 0) last_row = row;
  if (last_column == 0) last_column = column;
  CTextBlock* first_block = block;
  int16_t first_handle = handle;
  const int first = FindCellByRowColumn(&first_block, &first_handle, row, column);
  if (first == 0) {
    *error = QDERR_CANNOT_SELECT_CELL;
    return 0;
  }
  // The second search can start from the part where the first one ended, because
  // FindCellByRowColumn goes back to the first part itself.
  CTextBlock* last_block = first_block;
  int16_t last_handle = first_handle;
  const int last = FindCellByRowColumn(&last_block, &last_handle, last_row, last_column);
  if (last == 0) {
    *error = QDERR_CANNOT_SELECT_CELL;
    return 0;
  }
  const CaretPosition anchor = PositionAt(first_block, first_block->cells[first - 1u].first - 1, first);
  // The caret takes last unreduced, so the end mark is included: a cell with first 11 and last 20
  // is selected from offset 10 to 20.
  const CaretPosition caret = PositionAt(last_block, last_block->cells[last - 1u].last, last);
  CollapseSelectionToAnchor(window, instance, nullptr);
  SetSelectionPoint(instance, anchor);
  instance->style_options &= ~selection_bits::kStyleTextInOneCell;
  instance->caret = caret;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatLocateCaret);
  return TRUE;
}

LRESULT GetTableName(WPARAM wparam, const CEditorInstance* instance) {
  int16_t handle = 0;
  TableInfo info{};
  if (FindTableById(instance, static_cast<uint32_t>(wparam), &handle) == nullptr || !GetTableRecord(handle, &info) ||
      info.name == nullptr) {
    return 0;
  }
  // The answer is a new BSTR, which the receiver has to release with SysFreeString; the table's
  // own name stays in its record.
  return reinterpret_cast<LRESULT>(SysAllocString(info.name));
}

// Gives each part its own copy of the name, since each record frees its name separately. A null
// name removes the names.
LRESULT SetTableName(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, ErrorCode* error) {
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  if (block == nullptr) {
    *error = QDERR_NO_SUCH_TABLE;
    return 0;
  }
  const auto* name = reinterpret_cast<const WCHAR*>(lparam);
  bool updated = false;
  ForEachPart(block, handle, [&](CTextBlock*, int16_t h) {
    TableInfo info{};
    if (!GetTableRecord(h, &info)) return;
    WCHAR* copy = nullptr;
    if (name != nullptr) {
      const size_t n = static_cast<size_t>(GetWideTextLength(name));
      copy = new (std::nothrow) WCHAR[n + 1];
      // Leaves before the old name is freed, so a part whose copy cannot be allocated keeps its
      // name.
      if (copy == nullptr) return;
      std::memcpy(copy, name, sizeof(WCHAR) * (n + 1));
    }
    delete[] info.name;
    info.name = copy;
    updated = WriteTableInfo(h, info) || updated;
  });
  return updated ? TRUE : FALSE;
}

}  // namespace

// Handlers hand refusals back through error or throw; both end in one ReportError call after the
// switch. A throw skips the assignment, so the answer is then 0.
LRESULT HandleTableMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT answer = 0;
  try {
    switch (message) {
      case QDM_SETTABLEID: answer = SetTableId(wparam, lparam, instance, &error); break;
      case QDM_GETTABLESIZE: answer = GetTableSize(wparam, lparam, instance); break;
      case QDM_GETTABLEATCARET: answer = GetTableAtCaret(wparam, lparam, instance); break;
      case QDM_GETNEXTTABLE: answer = GetNextTable(wparam, lparam, instance); break;
      case QDM_GETSELECTEDCELL: answer = GetSelectedCell(wparam, lparam, instance); break;
      case QDM_GETTABLEUSERID: {
        // Takes public handles and no user ids; other values answer 0. The id is read by handle,
        // without searching the document.
        const int16_t handle = IsPublicHandle(static_cast<uint32_t>(wparam)) ? StoreHandle(static_cast<uint32_t>(wparam)) : 0;
        answer = handle > 0 ? GetTableUserId(handle) : 0;
        break;
      }
      case QDM_GETTABLELEVEL: answer = GetTableLevel(wparam, instance); break;
      case QDM_GETOUTERTABLE: answer = GetOuterTable(wparam, lparam, instance); break;
      case QDM_SELECTTABLECELLS: answer = SelectTableCells(window, wparam, lparam, instance, &error); break;
      case QDM_GETTABLENAME: answer = GetTableName(wparam, instance); break;
      case QDM_SETTABLENAME: answer = SetTableName(wparam, lparam, instance, &error); break;
      default: break;
    }
  } catch (const ErrorException& e) {
    error = e.code;
  }
  if (error != kOk) ReportError(window, error);
  return answer;
}

}  // namespace qd
