// The column boundaries of a table row: reading them (QDM_GETTABLECOLUMNS) and setting them
// over the selected rows or the whole table (QDM_SETTABLECOLUMNS, undo, the border drag).
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/table_columns.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

// Cell numbers are 1-based throughout, with 0 for no cell, so the index passed here must be at
// least 1.
CellRecord& At(CTextBlock* block, int index) { return block->cells[static_cast<uint32_t>(index - 1)]; }

// One block's share of the walk: the cells from the first cell of the first row to the last
// cell of the last row of the range's part with n columns.
struct Span {
  CTextBlock* block;
  int first, last;
};

// Finds the cells of the range in this block and widens them to whole rows. Fails when the block
// has no cells in the range, or when either end lies in a part whose column count is not n.
bool SpanOfBlock(CTextBlock* block, const SelectionRange& range, int n, Span* span) {
  const int count = block->cell_count();
  if (count == 0) return false;
  const CellRecord* cells = block->cells.data();
  const int from = block == range.block_a ? range.offset_a : 0;
  const int to = block == range.block_b ? range.offset_b : block->length;
  int first = 0;
  int last = 0;
  if (from == to) {
    first = last = FindCellAtPos(from, cells, count);
  } else {
    // The search takes 1-based positions, so offsets 10 to 20 are asked for as 11 to 20. The first
    // cell comes back in the low word and the last in the high word.
    const uint32_t found = FindCellsInRange(cells, from + 1, to, count);
    first = static_cast<int>(found & 0xFFFF);
    last = static_cast<int>(found >> 16);
  }
  if (first == 0 || last == 0) return false;
  CellPosition a{};
  CellPosition b{};
  if (!GetCellPosition(block, first, &a) || !GetCellPosition(block, last, &b) || a.columns != n || b.columns != n) {
    return false;
  }
  // In a table of 5 columns, a first cell in column 3 steps back 2 cells to column 1, and a last
  // cell in column 2 steps on 3 cells to column 5.
  first = PrevCellOfTable(cells, first, a.column - 1);
  last = NextCellOfTable(cells, last, n - b.column, count);
  if (first == 0 || last == 0) return false;
  *span = Span{block, first, last};
  return true;
}

}  // namespace

// Returns a movable global block that is not freed here: two 16-bit values, the column count and
// the current column, then one entry for each column. Returns 0 when the selection is not in table
// cells or memory runs out.
LRESULT GetTableColumnLayout(const CEditorInstance* instance) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, nullptr, nullptr)) return 0;
  (void)GetOrderedSelection(instance, &range, 1);
  // The row described is the one holding the caret, which sits at the start of the ordered range
  // only when it comes before the anchor.
  const bool caret_first = IsCaretBeforeAnchor(instance);
  CTextBlock* block = caret_first ? range.block_a : range.block_b;
  const int offset = caret_first ? range.offset_a : range.offset_b;
  const int cell = FindCellAtPos(offset, block->cells.data(), block->cell_count());
  CellPosition at{};
  if (cell == 0 || !GetCellPosition(block, cell, &at)) return 0;
  const int n = at.columns;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6 + kColumnEntrySize * static_cast<size_t>(n));
  if (handle == nullptr) return 0;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(handle));
  if (bytes == nullptr) {
    GlobalFree(handle);
    return 0;
  }
  const int16_t header[2] = {static_cast<int16_t>(n), static_cast<int16_t>(at.column)};
  std::memcpy(bytes, header, sizeof(header));
  const CellRecord* cells = block->cells.data();
  int index = PrevCellOfTable(cells, cell, at.column - 1);
  for (int k = 0; k < n && index != 0; ++k) {
    const CellRecord& c = cells[index - 1];
    CellFormat f{};
    (void)GetCellFormat(c.format_id, &f);
    // An entry holds the cell's outer left and right edges, then the left and right edges of the
    // room inside borders and margins. A cell at 100, 2000 wide, with borders of 10 and margins of
    // 70 gives 100, 2100, 180 and 2020.
    const ColumnEntry entry{c.x, c.x + c.width, c.x + f.borders[kLeft] + f.margins[kLeft],
                            c.x + c.width - f.margins[kRight] - f.borders[kRight]};
    std::memcpy(bytes + 4 + kColumnEntrySize * static_cast<size_t>(k), &entry, sizeof(entry));
    index = NextCellOfTable(cells, index, 1, block->cell_count());
  }
  GlobalUnlock(handle);
  return reinterpret_cast<LRESULT>(handle);
}

// Returns 2 after applying the edges and 0 when they are refused. The first pass over the spans
// only checks and the second only writes, so a refusal at any cell leaves every row unchanged.
int SetTableColumns(CEditorInstance* instance, int n, const ColumnEntry* entries, const SelectionRange* given) {
  if (n <= 0 || entries == nullptr) return 0;
  // Neighbouring columns must share an edge exactly; a gap or overlap refuses the whole request.
  for (int k = 0; k + 1 < n; ++k) {
    if (entries[k + 1].left != entries[k].right) return 0;
  }
  SelectionRange range{};
  if (given != nullptr) range = *given;
  else (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == nullptr) return 0;
  std::vector<Span> spans;
  for (CTextBlock* block = range.block_a; block != nullptr; block = block->next) {
    Span span{};
    // Blocks that yield no matching rows are passed over, so only a range without any n-column
    // rows is refused.
    if (SpanOfBlock(block, range, n, &span)) spans.push_back(span);
    if (block == range.block_b) break;
  }
  if (spans.empty()) return 0;
  // The new edges of a cell: its column's entry, to the last column of a merge it owns.
  const auto edges = [&](const CellRecord& c, int column, int32_t* left, int32_t* right, const CellRecord* cells,
                         int index, int count) {
    *left = entries[column - 1].left;
    // A cell owning a merge from column 2 to 4 takes its left edge from the entry of column 2 and
    // its right edge from that of column 4. A placeholder covers just its own column.
    int end = column;
    if ((c.merge_flags & kMergedRight) != 0 && !IsPlaceholder(c)) {
      end = MergeEndColumn(cells, index, column, n, count);
    }
    *right = entries[end - 1].right;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const Span& span : spans) {
      CTextBlock* block = span.block;
      const int count = block->cell_count();
      int column = 1;
      for (int i = span.first; i != 0 && i <= span.last; i = NextCellOfTable(block->cells.data(), i, 1, count)) {
        CellRecord* cells = block->cells.data();
        CellRecord& c = cells[i - 1];
        int32_t left = 0;
        int32_t right = 0;
        edges(c, column, &left, &right, cells, i, count);
        if (pass == 0) {
          // Only a changed width needs measuring: a cell that merely moves still holds its
          // content.
          if (right - left != c.width) {
            const int32_t needed = GetCellContentWidth(instance, block, i, true);
            if (needed <= 0 || needed > right - left) return 0;
          }
          // A nested table has to stay within the room its parent cell leaves inside borders and
          // margins, otherwise the request is refused.
          const int parent = FindParentCell(cells, i);
          if (parent != 0) {
            CellFormat f{};
            (void)GetCellFormat(cells[parent - 1].format_id, &f);
            const CellRecord& p = cells[parent - 1];
            if (entries[column - 1].left < p.x + f.borders[kLeft] + f.margins[kLeft] ||
                entries[column - 1].right > p.x + p.width - f.margins[kRight] - f.borders[kRight]) {
              return 0;
            }
          }
        } else {
          (void)ShiftNestedCellsX(cells, i, count, left - c.x);
          // The nested cells are shifted by the difference from the old x, so x may be overwritten
          // only after that. Moving a cell from 1000 to 1200 carries them along by 200.
          c.x = left;
          c.width = right - left;
        }
        // The span consists of whole rows, so after column n the next cell starts a new row at
        // column 1.
        column = column == n ? 1 : column + 1;
      }
    }
  }
  // One notice is queued for the whole change, naming the table of the first span even if the
  // range covers several.
  const int16_t handle = At(spans[0].block, spans[0].first).table_handle;
  const int16_t user_id = GetTableUserId(handle);
  QueueNotification(instance, QDN_TABLECHANGED, user_id != 0 ? static_cast<uint16_t>(user_id) : PublicHandle(handle),
                    1);
  return 2;
}

LRESULT SetTableColumnsMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const int n = static_cast<int>(wparam & 0xFFFF);
  const auto* entries = reinterpret_cast<const ColumnEntry*>(lparam);
  const uint16_t caret = instance->caret.cell;
  const uint16_t anchor = instance->anchor.cell;
  // A selection running between two different cells limits the change to the selected rows.
  // Otherwise the whole table at the caret is changed, through a range passed explicitly.
  if (caret != 0 && anchor != 0 && (caret != anchor || instance->caret.block != instance->anchor.block)) {
    const int result = SetTableColumns(instance, n, entries, nullptr);
    if (result == 2) {
      (void)InvalidateRect(window, nullptr, FALSE);
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
      QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    }
    return result;
  }
  CTextBlock* block = instance->caret.block;
  const int16_t handle = GetTableHandleAtPos(block, instance->caret.offset, 1);
  SelectionRange range{};
  if (handle == 0 || !GetTableRange(block, handle, &range)) return 0;
  const int result = SetTableColumns(instance, n, entries, &range);
  if (result == 2) {
    // The range is converted to document positions so that only the table's stretch of text is
    // reformatted.
    const int32_t positions[2] = {PositionInDocument(instance, range.block_a, range.offset_a),
                                  PositionInDocument(instance, range.block_b, range.offset_b)};
    (void)InvalidateRect(window, nullptr, FALSE);
    (void)ReformatAndDisplay(window, nullptr, positions, instance, kReformatRange);
  }
  return result;
}

}  // namespace qd
